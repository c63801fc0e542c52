"""What the project's loopback HTTPS servers share: openssl run in a folder, and a threading HTTP server on
127.0.0.1 whose connections are wrapped in TLS one by one, so that a client that fails the handshake costs
nothing but its own connection. Used by scripts/local-service.py and tests/Support/loopback_https.py."""

import http.server
import ssl
import subprocess


def openssl(folder, *args):
    subprocess.run(["openssl", *args], cwd=folder, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class TlsServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, context, handler, idle_seconds):
        self.context = context
        self.idle_seconds = idle_seconds
        super().__init__(("127.0.0.1", 0), handler)

    def get_request(self):
        connection, address = self.socket.accept()
        connection.settimeout(self.idle_seconds)
        return connection, address

    def finish_request(self, request, client_address):
        try:
            request = self.context.wrap_socket(request, server_side=True)
        except (ssl.SSLError, OSError):
            request.close()
            return
        super().finish_request(request, client_address)

    def handle_error(self, request, client_address):
        pass
