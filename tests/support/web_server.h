// A real web server for the web view's tests: lighttpd on a loopback port
// that the test binds and hands over (lighttpd's socket activation), started
// from examples/lighttpd-web.conf.in with the CGI program on a site
// directory, and a small HTTP client to ask it.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace quelvan::test {

// The path of a program found in PATH or the usual system directories, or
// "" when it is not installed.
std::string find_tool(const std::vector<std::string>& names);

// A TCP socket listening on 127.0.0.1 on a port the kernel chose, bound
// as it is chosen (no other server can take the port in between); -1 when
// none could be made. `port` is set to its port.
int listening_loopback_socket(int& port);

struct HttpReply {
    int status = 0;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

// One HTTP/1.0 request to 127.0.0.1:`port`, with `headers` (each a whole
// "Name: value" line without its line end); status 0 when it failed.
HttpReply http_request(int port, const std::string& method, const std::string& target,
                       const std::vector<std::string>& headers = {});

class Lighttpd {
  public:
    // Starts lighttpd in the foreground with the CGI program at /bbs on
    // `site`; `work` holds the configuration, the document root and the
    // logs. Fails the test when lighttpd is missing or does not start.
    Lighttpd(const std::string& work, const std::string& site);
    ~Lighttpd();
    Lighttpd(const Lighttpd&) = delete;
    Lighttpd& operator=(const Lighttpd&) = delete;

    bool running() const { return pid_ > 0; }
    int port() const { return port_; }
    std::string url(const std::string& target) const;
    std::string error_log() const;
    std::string cgi_log() const;  // the CGI programs' standard error
    std::string access_log() const;

  private:
    void start(const std::string& site);

    std::string work_;
    int port_ = 0;
    pid_t pid_ = -1;
};

}  // namespace quelvan::test
