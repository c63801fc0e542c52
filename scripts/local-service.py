#!/usr/bin/env python3
"""The project's own stand-in for the online account service, on 127.0.0.1 only, over HTTPS.

    local-service.py <folder> [--password-file FILE] [--user EMAIL]

makes, in the folder (created with mode 0700 when missing), a fresh certificate authority (ca.pem, its key
ca.key) and a server certificate for 127.0.0.1 and localhost signed by it (server.pem, server.key); the keys
and the demo account's password file are mode 0600. The password is read from the first line of
--password-file when that names a file of this user's with mode 0600, else a new random one is written there
(by default <folder>/demo-password, mode 0600). Then it serves on a free port and writes one line to its standard
output, "READY https://127.0.0.1:<port> <ca.pem> <demo e-mail> <password file>", and the base URL to
<folder>/service-url. It runs until it
is ended (SIGTERM or SIGINT end it cleanly).

What it answers, under the base URL (the paths the account client builds from the service base URL):
    GET  /login.php                 the sign-in page
    POST /perform_login.php         the demo account's e-mail and password (form fields textEmail, textPassword)
                                    give a page with the sign-out link, and a session cookie; anything else the
                                    service's own refusal text
    GET  /user/latestversion.php    an empty update list: there is no update
    GET  the sharing lists          (contacts, invitations, inbox, sent items) empty lists, for a signed-in session
Every other path is answered 404 "not offered by the local service". Each request is logged to
<folder>/requests.log as one line: method, path and the answer's status; never a form value or a cookie.
"""

import argparse
import hmac
import http.server
import os
import secrets
import signal
import ssl
import stat
import sys
import threading
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from loopback_tls import TlsServer, openssl  # noqa: E402

DEFAULT_USER = "demo@lumivane.invalid"
LOGOUT_MARKER = "perform_logout.php"
INVALID_LOGIN = "You entered an invalid email address and/or password"
SESSION_COOKIE = "LumivaneLocalSession"
# A form longer than this is no sign-in.
MAX_FORM_BYTES = 64 * 1024

SHARING_LISTS = {
    "/_test285/tellarion/i/listcontacts.php",
    "/_test285/tellarion/i/listinvitations.php",
    "/_test285/tellarion/i/inbox.php",
    "/_test285/tellarion/i/sentitems.php",
    "/_test285/tellarion/contacts.php",
}


def make_certificates(folder):
    """A new CA and a server certificate for the loopback address, replacing any of an earlier run."""
    for name in ("ca.pem", "ca.key", "ca.srl", "server.pem", "server.key", "server.csr", "server.ext"):
        path = os.path.join(folder, name)
        if os.path.lexists(path):
            os.unlink(path)
    key = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    old_mask = os.umask(0o077)
    try:
        openssl(folder, "req", "-x509", *key, "-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj",
                "/CN=Lumivane Local Service CA", "-addext", "basicConstraints=critical,CA:TRUE",
                "-addext", "keyUsage=critical,keyCertSign,cRLSign")
        with open(os.path.join(folder, "server.ext"), "w") as ext:
            ext.write("basicConstraints=CA:FALSE\nsubjectAltName=IP:127.0.0.1,DNS:localhost\n"
                      "extendedKeyUsage=serverAuth\nkeyUsage=digitalSignature\n")
        openssl(folder, "req", *key, "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1")
        openssl(folder, "x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "server.ext")
    finally:
        os.umask(old_mask)
    # The client reads the CA's certificate; only the keys stay private.
    os.chmod(os.path.join(folder, "ca.pem"), 0o644)
    os.chmod(os.path.join(folder, "server.pem"), 0o644)


def read_private_line(path):
    """The first line of a regular file of this user's with mode 0600, else None."""
    try:
        descriptor = os.open(path, os.O_RDONLY | os.O_NOFOLLOW | os.O_CLOEXEC)
    except OSError:
        return None
    with os.fdopen(descriptor, "r") as source:
        info = os.fstat(source.fileno())
        if not stat.S_ISREG(info.st_mode) or info.st_uid != os.geteuid() or stat.S_IMODE(info.st_mode) != 0o600:
            return None
        line = source.readline(4097).rstrip("\r\n")
    return line or None


def demo_password(path):
    """The demo account's password: the file's when it is a private one, else a new one written to it."""
    password = read_private_line(path)
    if password is not None:
        return password
    password = secrets.token_urlsafe(18)
    if os.path.lexists(path):
        os.unlink(path)
    descriptor = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW | os.O_CLOEXEC, 0o600)
    with os.fdopen(descriptor, "w") as target:
        target.write(password + "\n")
    return password


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "LumivaneLocalService"
    sys_version = ""

    def log_message(self, *args):
        pass

    def do_GET(self):
        self.route()

    def do_HEAD(self):
        self.route()

    def do_POST(self):
        self.route()

    def signed_in(self):
        for header in self.headers.get_all("Cookie") or []:
            for item in header.split(";"):
                name, _, value = item.strip().partition("=")
                if name == SESSION_COOKIE and self.server.has_session(value):
                    return True
        return False

    def read_form(self):
        try:
            length = int(self.headers.get("Content-Length") or 0)
        except ValueError:
            return None
        if length < 0 or length > MAX_FORM_BYTES:
            return None
        body = self.rfile.read(length) if length else b""
        if not (self.headers.get("Content-Type") or "").startswith("application/x-www-form-urlencoded"):
            return {}
        return dict(urllib.parse.parse_qsl(body.decode("utf-8", "replace"), keep_blank_values=True))

    def route(self):
        path = urllib.parse.urlsplit(self.path).path
        cookies = []
        if path == "/" or path == "/login.php":
            status, body = 200, "<html><body><form action=\"perform_login.php\" method=\"post\">" \
                                "<input name=\"textEmail\"><input name=\"textPassword\" type=\"password\">" \
                                "</form></body></html>"
        elif path == "/perform_login.php" and self.command == "POST":
            form = self.read_form()
            if form is None:
                status, body = 413, "The form is too long."
            elif self.server.accepts(form.get("textEmail", ""), form.get("textPassword", "")):
                token = self.server.new_session()
                cookies.append("%s=%s; Path=/; Secure; HttpOnly" % (SESSION_COOKIE, token))
                status, body = 200, "<html><body>Signed in to the local service. " \
                                    "<a href=\"%s\">Sign out</a></body></html>" % LOGOUT_MARKER
            else:
                status, body = 200, "<html><body>%s</body></html>" % INVALID_LOGIN
        elif path == "/user/latestversion.php":
            # No build is newer than the running one.
            status, body = 200, ""
        elif path in SHARING_LISTS:
            status, body = (200, "") if self.signed_in() else (403, "Not signed in.")
        else:
            status, body = 404, "not offered by the local service"
        self.server.log_request_line(self.command, path, status)
        self.send(status, body, cookies)

    def send(self, status, body, cookies):
        data = body.encode("utf-8")
        self.send_response_only(status)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        for cookie in cookies:
            self.send_header("Set-Cookie", cookie)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(data)


class Service(TlsServer):
    def __init__(self, context, user, password, log_path):
        self.user = user
        self.password = password
        self.log_path = log_path
        self.lock = threading.Lock()
        self.sessions = set()
        super().__init__(context, Handler, 60)

    def accepts(self, user, password):
        # Both compared in constant time, the user name without regard to letter case as e-mail addresses are.
        same_user = hmac.compare_digest(user.strip().lower().encode("utf-8"), self.user.lower().encode("utf-8"))
        same_password = hmac.compare_digest(password.encode("utf-8"), self.password.encode("utf-8"))
        return same_user and same_password

    def new_session(self):
        token = secrets.token_urlsafe(24)
        with self.lock:
            self.sessions.add(token)
        return token

    def has_session(self, token):
        with self.lock:
            return token in self.sessions

    def log_request_line(self, method, path, status):
        with self.lock:
            with open(self.log_path, "a") as log:
                log.write("%s %s %d\n" % (method, path, status))



def main():
    parser = argparse.ArgumentParser(description="The local stand-in for the account service.")
    parser.add_argument("folder")
    parser.add_argument("--password-file")
    parser.add_argument("--user", default=DEFAULT_USER)
    options = parser.parse_args()

    folder = os.path.abspath(options.folder)
    os.makedirs(folder, mode=0o700, exist_ok=True)
    make_certificates(folder)
    password_file = os.path.abspath(options.password_file or os.path.join(folder, "demo-password"))
    password = demo_password(password_file)

    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.minimum_version = ssl.TLSVersion.TLSv1_2
    context.load_cert_chain(os.path.join(folder, "server.pem"), os.path.join(folder, "server.key"))
    log_path = os.path.join(folder, "requests.log")
    open(log_path, "w").close()
    service = Service(context, options.user, password, log_path)

    def stop(signum, frame):
        threading.Thread(target=service.shutdown, daemon=True).start()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    base = "https://127.0.0.1:%d" % service.server_address[1]
    with open(os.path.join(folder, "service-url"), "w") as target:
        target.write(base + "\n")
    sys.stdout.write("READY %s %s %s %s\n" % (base, os.path.join(folder, "ca.pem"), options.user, password_file))
    sys.stdout.flush()
    service.serve_forever()
    service.server_close()


if __name__ == "__main__":
    main()
