#!/usr/bin/python3
"""FTP server for the tests, on 127.0.0.1 only.

Prints "PORT <n>" (and "CERTIFICAT <path>" with --tls) on its standard
output once it listens, then serves until its standard input closes (the
test's fixture going away) or --duree-max seconds have passed.

Modes:
  normal  an FTP server (pyftpdlib) with one user and one root folder;
  muet    accepts connections and never sends a byte (no greeting);
  salue   accepts connections, greets, and never answers anything after;
  coupe   as normal, but a download (RETR) stops after --octets bytes: the
          data connection is closed and the server still answers
          "226 Transfer complete." (or --reponse-coupe), like a server that
          lies about an interrupted transfer;
  bloque  as normal, but a download stops sending after --octets bytes and
          keeps its data connection open (a stalled transfer);
  lent    as normal, but every data connection moves at most --debit bytes
          a second, both ways (a trickling server).

--port makes the server listen on that port of 127.0.0.1 (0: a free one),
so that a test can put another server in the place of one it stopped.
"""

import argparse
import os
import socket
import sys
import threading
import time


def surveille(duree_max):
    """Ends the process when stdin closes or the time is up."""
    def lit():
        try:
            while sys.stdin.buffer.read(1024):
                pass
        except Exception:
            pass
        os._exit(0)

    def minuterie():
        time.sleep(duree_max)
        os._exit(2)

    threading.Thread(target=lit, daemon=True).start()
    threading.Thread(target=minuterie, daemon=True).start()


def annonce(*lignes):
    for l in lignes:
        sys.stdout.write(l + "\n")
    sys.stdout.flush()


def mode_muet(salut, port):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("127.0.0.1", port))
    s.listen(16)
    annonce("PORT %d" % s.getsockname()[1])
    gardees = []
    while True:
        c, _ = s.accept()
        if salut:
            c.sendall(b"220 Bienvenue.\r\n")   # and then not a word more
        gardees.append(c)   # kept open, never written to


def certificat(dossier):
    from OpenSSL import crypto
    cle = crypto.PKey()
    cle.generate_key(crypto.TYPE_RSA, 2048)
    cert = crypto.X509()
    cert.get_subject().CN = "127.0.0.1"
    cert.set_serial_number(int(time.time() * 1000))
    cert.gmtime_adj_notBefore(-3600)
    cert.gmtime_adj_notAfter(24 * 3600)
    cert.set_issuer(cert.get_subject())
    cert.set_pubkey(cle)
    cert.add_extensions([
        crypto.X509Extension(b"basicConstraints", True, b"CA:TRUE"),
        crypto.X509Extension(b"subjectAltName", False, b"IP:127.0.0.1"),
    ])
    cert.sign(cle, "sha256")
    chemin_cert = os.path.join(dossier, "serveur_ftp_cert.pem")
    chemin_cle = os.path.join(dossier, "serveur_ftp_cle.pem")
    with open(chemin_cert, "wb") as f:
        f.write(crypto.dump_certificate(crypto.FILETYPE_PEM, cert))
    with open(chemin_cle, "wb") as f:
        f.write(crypto.dump_privatekey(crypto.FILETYPE_PEM, cle))
    return chemin_cert, chemin_cle


def mode_ftp(args):
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import DTPHandler, FTPHandler
    from pyftpdlib.servers import FTPServer
    import logging

    logging.basicConfig(stream=sys.stderr, level=logging.INFO if args.journal else logging.WARNING)

    autorisations = DummyAuthorizer()
    autorisations.add_user(args.utilisateur, args.mot_passe, args.racine, perm="elradfmwMT")

    lignes = []
    base = FTPHandler
    if args.tls:
        from pyftpdlib.handlers import TLS_FTPHandler
        base = TLS_FTPHandler
        chemin_cert, chemin_cle = certificat(args.dossier_tls or os.path.dirname(os.path.abspath(args.racine)))
        lignes.append("CERTIFICAT " + chemin_cert)

    encodage = args.encodage

    class Gestion(base):
        # pyftpdlib reads every command line as UTF-8; the test may ask for
        # another encoding (Windows-1252 user names and passwords).
        def decode(self, octets):
            return octets.decode(encodage, self.unicode_errors)

    Gestion.authorizer = autorisations
    Gestion.use_sendfile = False
    Gestion.passive_ports = None
    Gestion.timeout = 60
    Gestion.auth_failed_timeout = 0.1   # a refused password answers at once
    if args.tls:
        Gestion.certfile = chemin_cert
        Gestion.keyfile = chemin_cle
        # Clients resume the control connection's TLS session on the data
        # connections: the context needs a session id context for that.
        from OpenSSL import SSL
        contexte = SSL.Context(SSL.TLS_METHOD)
        contexte.set_options(SSL.OP_NO_SSLv2 | SSL.OP_NO_SSLv3)
        contexte.use_certificate_chain_file(chemin_cert)
        contexte.use_privatekey_file(chemin_cle)
        contexte.set_session_id(b"oka6-tests")
        Gestion.ssl_context = contexte

        # Clients start TLS on a data connection before they send the
        # transfer command; pyftpdlib 1.5 closes a data connection that is
        # readable before that command. Let the handshake run instead.
        class DonneesTLS(Gestion.dtp_handler):
            def readable(self):
                if self._ssl_accepting or self._ssl_want_read:
                    return True
                if not self.receive and not self._initialized:
                    return False
                return super().readable()

        Gestion.dtp_handler = DonneesTLS
        # Plain sign-in and plain data refused: a success proves TLS.
        Gestion.tls_control_required = True
        Gestion.tls_data_required = True
    if args.sans_mlsd:
        cmds = dict(Gestion.proto_cmds)
        cmds.pop("MLSD", None)
        cmds.pop("MLST", None)
        Gestion.proto_cmds = cmds

    if args.mode in ("coupe", "bloque"):
        limite = args.octets
        reponse = args.reponse_coupe
        bloque = args.mode == "bloque"
        donnees = Gestion.dtp_handler

        class DonneesCoupees(donnees):
            def use_sendfile(self):
                return False

            def writable(self):
                if bloque and not self.receive and self.file_obj is not None and self.tot_bytes_sent >= limite:
                    return False   # the data connection stays open, silent
                return super().writable()

            def send(self, data):
                if self.receive or self.file_obj is None:   # listings go through whole
                    return super().send(data)
                reste = limite - self.tot_bytes_sent
                if reste < len(data):
                    data = data[:max(reste, 0)]
                envoye = super().send(data) if data else 0
                if self.tot_bytes_sent >= limite and not bloque:
                    self.producer_fifo.clear()
                    self.transfer_finished = False
                    self._resp = (reponse, logging.debug)
                    self.close()
                return envoye

        Gestion.dtp_handler = DonneesCoupees

    if args.mode == "lent":
        from pyftpdlib.handlers import ThrottledDTPHandler

        class DonneesLentes(ThrottledDTPHandler):
            read_limit = args.debit
            write_limit = args.debit

        Gestion.dtp_handler = DonneesLentes

    serveur = FTPServer(("127.0.0.1", args.port), Gestion)
    annonce("PORT %d" % serveur.address[1], *lignes)
    serveur.serve_forever(timeout=0.2)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--mode", choices=["normal", "muet", "salue", "coupe", "bloque", "lent"], default="normal")
    p.add_argument("--racine", default=".")
    p.add_argument("--utilisateur", default="depot")
    p.add_argument("--mot-passe", default="")
    p.add_argument("--octets", type=int, default=1000)
    p.add_argument("--debit", type=int, default=100)
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--reponse-coupe", default="226 Transfer complete.")
    p.add_argument("--encodage", default="utf8")
    p.add_argument("--sans-mlsd", action="store_true")
    p.add_argument("--tls", action="store_true")
    p.add_argument("--dossier-tls", default="")
    p.add_argument("--journal", action="store_true")
    p.add_argument("--duree-max", type=float, default=300)
    args = p.parse_args()
    surveille(args.duree_max)
    if args.mode in ("muet", "salue"):
        mode_muet(args.mode == "salue", args.port)
    else:
        mode_ftp(args)


if __name__ == "__main__":
    main()
