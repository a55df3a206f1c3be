/*
 * Runs the built CGI binary at CORVANE_CGI_PATH in a child process and builds a disposable install
 * tree for it. RunCgi forks and wires the child's stdin and stdout to pipes, then execs it with
 * exactly the given environment. The parent writes the body and reads the output in one poll loop
 * until the output pipe closes, then reaps the child and splits the output at the first blank
 * line. TestHome's constructor creates a temp directory holding data subdirectories, a template
 * directory and a config file, and its destructor deletes the whole tree, so each test using it
 * starts from an empty install.
 */
#include "tests/cgi/cgi_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "storage/text.h"

namespace corvane::testing {

CgiResult RunCgi(const std::map<std::string, std::string>& env, const std::string& input) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe");
  pid_t pid = fork();
  if (pid == 0) {
    // The child reads the body pipe as stdin and writes stdout into the output pipe; closing the
    // parent's ends here lets the child see EOF once the parent closes its write end.
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[1]);
    close(out[0]);
    // The strings must outlive execve because envp points into their buffers.
    std::vector<std::string> strings;
    for (const auto& [k, v] : env) strings.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (auto& s : strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(CORVANE_CGI_PATH), nullptr};
    execve(CORVANE_CGI_PATH, argv, envp.data());
    // Reached only if execve fails; _exit keeps the child from running the parent's exit handlers.
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  // Feed the body and drain the response together, so a large body cannot
  // deadlock on full pipes; a program that stops reading early is fine too.
  signal(SIGPIPE, SIG_IGN);
  // Non-blocking writes return a partial count instead of stalling on a full pipe, so the loop can
  // go back to reading output.
  fcntl(in[1], F_SETFL, O_NONBLOCK);
  size_t written = 0;
  CgiResult r;
  char buf[65536];
  bool inputOpen = true;
  // An empty body closes stdin at once, so the child reads EOF immediately.
  if (input.empty()) {
    close(in[1]);
    inputOpen = false;
  }
  while (true) {
    // poll ignores an entry with a negative fd, which drops the input side once it is closed.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {inputOpen ? in[1] : -1, POLLOUT, 0}};
    if (poll(fds, 2, -1) < 0) break;
    if (inputOpen && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t n = write(in[1], input.data() + written, input.size() - written);
      if (n > 0) written += n;
      // A write error, such as EPIPE after the child closed stdin, only ends the body; since
      // SIGPIPE is ignored, that error arrives as a return value instead of killing the test.
      if (n < 0 || written >= input.size()) {
        close(in[1]);
        inputOpen = false;
      }
    }
    if (fds[0].revents & (POLLIN | POLLHUP)) {
      ssize_t n = read(out[0], buf, sizeof buf);
      // EOF or a read error on the output pipe ends the loop, which normally means the child has
      // exited.
      if (n <= 0) break;
      r.raw.append(buf, n);
    }
  }
  if (inputOpen) close(in[1]);
  close(out[0]);
  int status;
  waitpid(pid, &status, 0);
  // A child ended by a signal reports -1.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // The program ends its header lines with a bare LF, so the split looks for two LFs; without them
  // headers and body stay empty and only raw holds the output.
  size_t blank = r.raw.find("\n\n");
  if (blank != std::string::npos) {
    r.headers = r.raw.substr(0, blank);
    r.body = r.raw.substr(blank + 2);
  }
  return r;
}

TestHome::TestHome() {
  char tmpl[] = "/tmp/corvane-cgi-XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
  dir_ = tmpl;
  const char* dirs[] = {"user", "group", "usersgroup", "groupsuser", "board", "address", "schedule",
                        "todo", "memo", "field", "option", "mail", "bookmark", "equip"};
  mkdir((dir_ + "/data").c_str(), 0755);
  for (const char* d : dirs) mkdir((dir_ + "/data/" + d).c_str(), 0755);
  mkdir((dir_ + "/htdocs").c_str(), 0755);
  mkdir(templateDir().c_str(), 0755);
  // The data key meets the 16-hex-digit rule that request_test checks, so a fresh home runs
  // without a config error.
  WriteConfig("install_path = " + dir_ + "\ndata_key = 0123456789abcdef\nsite_url =\nad_url =\n");
}

TestHome::~TestHome() { RemoveDirectoryTree(dir_); }

void TestHome::AddTemplate(const std::string& name, const std::string& text) const {
  std::string path = templateDir() + "/" + name;
  // Creates each intermediate directory of a nested name such as sub/page.html, starting just past
  // the template directory itself.
  for (size_t i = templateDir().size() + 1; (i = path.find('/', i)) != std::string::npos; i++)
    mkdir(path.substr(0, i).c_str(), 0755);
  std::ofstream(path, std::ios::binary) << text;
}

void TestHome::WriteConfig(const std::string& text) const {
  std::ofstream(configPath(), std::ios::binary) << text;
}

// All variables the program needs are present, so a test removes or overrides one entry to provoke
// a specific error.
std::map<std::string, std::string> TestHome::Env(const std::string& query) const {
  return {{"CORVANE_CONF", configPath()},
          {"SERVER_SOFTWARE", "Apache/2.4"},
          {"DOCUMENT_ROOT", dir_ + "/htdocs"},
          {"SCRIPT_NAME", "/cgi-bin/corvane.cgi"},
          {"HTTP_USER_AGENT", "Mozilla/5.0 (X11; Linux x86_64) Chrome/120"},
          {"SERVER_NAME", "127.0.0.1"},
          {"SERVER_PORT", "8080"},
          {"REQUEST_METHOD", "GET"},
          {"QUERY_STRING", query}};
}

}  // namespace corvane::testing
