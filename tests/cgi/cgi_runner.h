// Runs the real corvane.cgi as a web server would: a CGI environment, the
// body on standard input, the response read back from standard output.
#ifndef CORVANE_TESTS_CGI_CGI_RUNNER_H_
#define CORVANE_TESTS_CGI_CGI_RUNNER_H_

#include <map>
#include <string>

namespace corvane::testing {

struct CgiResult {
  std::string headers;  // up to, not including, the blank line
  std::string body;
  std::string raw;
  int status = -1;
};

// Environment given exactly (nothing inherited).
CgiResult RunCgi(const std::map<std::string, std::string>& env, const std::string& input = "");

// A throw-away installation: config, data directories, template directory.
class TestHome {
 public:
  TestHome();
  ~TestHome();
  const std::string& dir() const { return dir_; }
  std::string configPath() const { return dir_ + "/corvane.conf"; }
  std::string templateDir() const { return dir_ + "/htdocs/corvane"; }
  // Writes a template (bytes as given: Shift_JIS literals) under the template dir.
  void AddTemplate(const std::string& name, const std::string& text) const;
  void WriteConfig(const std::string& text) const;
  // The usual environment of an Apache GET of the program.
  std::map<std::string, std::string> Env(const std::string& query = "") const;

 private:
  std::string dir_;
};

}  // namespace corvane::testing

#endif  // CORVANE_TESTS_CGI_CGI_RUNNER_H_
