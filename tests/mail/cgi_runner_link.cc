#include "tests/cgi/cgi_runner.cc"
