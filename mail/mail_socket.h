// MailSocket: the small blocking, line-oriented TCP client that the POP3 and
// SMTP clients talk through. Every connect, send and receive waits at most
// kTimeoutMs for progress, so a silent server holds a request up for a few
// seconds, never for ever.
#ifndef CORVANE_MAIL_MAIL_SOCKET_H_
#define CORVANE_MAIL_MAIL_SOCKET_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace corvane {

class MailSocket {
 public:
  static constexpr size_t kBufferSize = 8192;  // the receive buffer
  static constexpr int kTimeoutMs = 7000;

  MailSocket() = default;
  MailSocket(const MailSocket&) = delete;
  MailSocket& operator=(const MailSocket&) = delete;
  ~MailSocket() { Close(); }

  // Prepares a new connection (drops an old one). The socket itself is made
  // by Connect, once the address family of the host is known.
  bool Create();
  // Resolves the host and connects to the first address that answers within
  // the time limit. False on failure; the caller then calls Close.
  bool Connect(std::string_view host, int port);
  // Sends the whole text; false when a send fails or stalls past the limit.
  bool SendText(std::string_view text);
  // Drops every buffered byte.
  void ResetBuffer() { fill_ = 0; }
  // Receives what has arrived (at most kBufferSize - 1 - fill bytes) into the
  // buffer. Refused (false) when more than half the buffer is still unread;
  // false when the receive fails, times out or the peer has closed.
  bool Fill();
  // The bytes up to and including the next line feed, at most size - 1 of
  // them (the rest stays buffered and comes with the next call, so a long
  // line arrives in pieces). A line that does not fit into the buffer comes
  // in buffer-sized pieces as well. 0 when nothing could be received.
  size_t ReadLine(std::string& out, size_t size);
  // Whatever is buffered (receiving first when nothing is), at most
  // size - 1 bytes; 0 when nothing could be received.
  size_t ReadChunk(std::string& out, size_t size);
  void Close();

  bool IsOpen() const { return fd_ >= 0; }
  size_t buffered() const { return fill_; }

  // Set by a successful POP3 login: later POP3 operations of the same
  // request reuse the session.
  bool loggedIn = false;
  // The wait limit; tests of a stalled server shorten it.
  int timeoutMs = kTimeoutMs;

 private:
  // Waits until the socket is ready for `events` (poll); false on time-out.
  bool WaitFor(short events);
  size_t TakeBytes(std::string& out, size_t count, size_t size);

  int fd_ = -1;
  char buffer_[kBufferSize] = {};
  size_t fill_ = 0;
};

}  // namespace corvane

#endif  // CORVANE_MAIL_MAIL_SOCKET_H_
