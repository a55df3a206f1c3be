/*
 * Wraps one TCP connection to a mail server with a receive buffer. Connect resolves the host and
 * tries each address with a non-blocking socket, and SendText and Fill wait through poll for at
 * most timeoutMs whenever the socket would block. Fill appends received bytes to buffer_ and keeps
 * it NUL-terminated, while ReadLine and ReadChunk hand out bytes from its front through TakeBytes.
 * Close releases the descriptor, empties the buffer and clears loggedIn.
 */
#include "mail/mail_socket.h"

#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace corvane {
namespace {

// Bytes a Fill may leave unread before it refuses to receive more.
constexpr size_t kRefillLimit = 4096;

// A non-blocking connect normally reports EINPROGRESS; completion shows as writability within
// timeoutMs, and SO_ERROR then tells whether it succeeded.
bool ConnectOne(int fd, const addrinfo* ai, int timeoutMs) {
  if (::connect(fd, ai->ai_addr, ai->ai_addrlen) == 0) return true;
  if (errno != EINPROGRESS) return false;
  pollfd p{fd, POLLOUT, 0};
  int r;
  do {
    r = ::poll(&p, 1, timeoutMs);
  } while (r < 0 && errno == EINTR);
  if (r <= 0) return false;
  int error = 0;
  socklen_t len = sizeof error;
  return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
}

}  // namespace

bool MailSocket::Create() {
  Close();
  ResetBuffer();
  return true;
}

bool MailSocket::Connect(std::string_view host, int port) {
  if (host.empty() || port <= 0 || port > 65535) return false;
  // An embedded NUL would cut the C string given to getaddrinfo, so a different host would be
  // resolved.
  if (host.find('\0') != std::string_view::npos) return false;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  std::string name(host);
  std::string service = std::to_string(port);
  if (::getaddrinfo(name.c_str(), service.c_str(), &hints, &found) != 0) return false;
  bool connected = false;
  // Stops at the first address that connects; each failed descriptor is closed.
  for (addrinfo* ai = found; ai && !connected; ai = ai->ai_next) {
    // Non-blocking throughout: every wait goes through poll with the limit.
    int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                      ai->ai_protocol);
    if (fd < 0) continue;
    if (ConnectOne(fd, ai, timeoutMs)) {
      fd_ = fd;
      connected = true;
    } else {
      ::close(fd);
    }
  }
  ::freeaddrinfo(found);
  return connected;
}

bool MailSocket::WaitFor(short events) {
  pollfd p{fd_, events, 0};
  int r;
  do {
    r = ::poll(&p, 1, timeoutMs);
  } while (r < 0 && errno == EINTR);
  return r > 0;
}

bool MailSocket::SendText(std::string_view text) {
  if (fd_ < 0) return false;
  while (!text.empty()) {
    // MSG_NOSIGNAL makes a closed peer yield an error instead of SIGPIPE.
    ssize_t n = ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL);
    if (n > 0) {
      text.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      if (!WaitFor(POLLOUT)) return false;
      continue;
    }
    return false;
  }
  return true;
}

bool MailSocket::Fill() {
  if (fd_ < 0 || fill_ > kRefillLimit) return false;
  while (true) {
    // One byte is held back so buffer_[fill_] can always take the terminator.
    ssize_t n = ::recv(fd_, buffer_ + fill_, kBufferSize - 1 - fill_, 0);
    if (n > 0) {
      fill_ += static_cast<size_t>(n);
      buffer_[fill_] = '\0';
      return true;
    }
    if (n == 0) return false;  // the peer has closed
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
    if (!WaitFor(POLLIN)) return false;
  }
}

size_t MailSocket::TakeBytes(std::string& out, size_t count, size_t size) {
  // size counts a terminator, so at most size - 1 bytes are taken: count 10 with size 5 takes 4
  // and leaves 6 at the front for the next read.
  size_t n = size == 0 ? 0 : std::min(count, size - 1);
  out.assign(buffer_, n);
  std::memmove(buffer_, buffer_ + n, fill_ - n);
  fill_ -= n;
  buffer_[fill_] = '\0';
  return n;
}

size_t MailSocket::ReadLine(std::string& out, size_t size) {
  out.clear();
  if (fill_ == 0 && !Fill()) return 0;
  auto lineEnd = [this] { return static_cast<const char*>(std::memchr(buffer_, '\n', fill_)); };
  // A buffer more than half full is handed out as a piece of a long line:
  // refusing it would make a long header line fail the whole fetch.
  if (!lineEnd() && fill_ <= kRefillLimit && !Fill()) return 0;
  const char* lf = lineEnd();
  // The count includes the line feed; without one, the whole buffer goes out as a piece.
  size_t count = lf ? static_cast<size_t>(lf - buffer_) + 1 : fill_;
  return TakeBytes(out, count, size);
}

size_t MailSocket::ReadChunk(std::string& out, size_t size) {
  out.clear();
  if (fill_ == 0 && !Fill()) return 0;
  return TakeBytes(out, fill_, size);
}

void MailSocket::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  fill_ = 0;
  // A closed socket carries no session.
  loggedIn = false;
}

}  // namespace corvane
