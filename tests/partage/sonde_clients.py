#!/usr/bin/python3
"""What one SMB client of the test share promises, seen from another.

  sonde_clients.py REFERENCE CLIENT NOM [ESSAIS]

REFERENCE and CLIENT are the same folder of one share through two mounts
(REFERENCE through a client known to create exclusively on the server). For
the client under test, prints one line of figures:

  voit        creations made through REFERENCE that CLIENT opens at once
  delai_ms    the longest wait before CLIENT opened one of them
  ecrase      existing files (made through REFERENCE just before) that an
              exclusive creation through CLIENT replaced instead of refusing
  doubles     rounds where an exclusive creation at the same instant through
              both mounts succeeded on both
  relu_ms     the longest wait before CLIENT read a file's new content after
              REFERENCE replaced it
  tardif      files CLIENT created and closed that REFERENCE could not read
              whole at once (the upload came after the close)

Every wait is bounded (two seconds); the files are removed afterwards.
"""
import os, sys, threading, time

ref, cli, nom = sys.argv[1], sys.argv[2], sys.argv[3]
essais = int(sys.argv[4]) if len(sys.argv) > 4 else 20
os.makedirs(os.path.join(ref, "sonde"), exist_ok=True)
R, C = os.path.join(ref, "sonde"), os.path.join(cli, "sonde")
for _ in range(200):
    if os.path.isdir(C):
        break
    time.sleep(0.01)

def cree_exclusif(chemin, octets):
    try:
        fd = os.open(chemin, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o664)
    except FileExistsError:
        return False
    try:
        # Another client holding the file it has just made too may refuse
        # the write: the creation itself succeeded all the same.
        os.write(fd, octets)
    except OSError:
        pass
    os.close(fd)
    return True

def lit(chemin):
    try:
        with open(chemin, "rb") as f:
            return f.read()
    except OSError:
        return None

def remplace(dossier, nom_, octets):
    tmp = os.path.join(dossier, nom_ + ".tmp")
    with open(tmp, "wb") as f:
        f.write(octets)
    os.rename(tmp, os.path.join(dossier, nom_))

def retire(*chemins):
    for c in chemins:
        try:
            os.unlink(c)
        except OSError:
            pass

# 1. A creation through the reference, opened through the client.
voit, delai = 0, 0.0
for i in range(essais):
    os.listdir(C)                      # the client's listing, as a grid fills
    n = "v%d" % i
    cree_exclusif(os.path.join(R, n), b"ref\r\n")
    t0 = time.monotonic()
    if lit(os.path.join(C, n)) == b"ref\r\n":
        voit += 1
    else:
        while time.monotonic() - t0 < 2 and lit(os.path.join(C, n)) != b"ref\r\n":
            time.sleep(0.005)
    delai = max(delai, time.monotonic() - t0)
    retire(os.path.join(R, n))

# 2. An exclusive creation through the client over a file just made through
# the reference.
ecrase = 0
for i in range(essais):
    os.listdir(C)
    n = "e%d" % i
    cree_exclusif(os.path.join(R, n), b"fiche d'un eleve\r\n")
    cree_exclusif(os.path.join(C, n), b"##occupe##\r\n")
    time.sleep(0.05)
    if lit(os.path.join(R, n)) != b"fiche d'un eleve\r\n":
        ecrase += 1
    retire(os.path.join(R, n))

# 3. Exclusive creations at the same instant through both mounts.
doubles = 0
for i in range(essais):
    n = "d%d" % i
    os.listdir(C); os.listdir(R)
    gagne = []
    barriere = threading.Barrier(2)
    def essai(dossier, marque):
        barriere.wait()
        if cree_exclusif(os.path.join(dossier, n), marque):
            gagne.append(marque)
    t = [threading.Thread(target=essai, args=(R, b"R")), threading.Thread(target=essai, args=(C, b"C"))]
    for x in t: x.start()
    for x in t: x.join()
    doubles += len(gagne) > 1
    time.sleep(0.05)
    retire(os.path.join(R, n))

# 4. A file replaced through the reference, read again through the client.
relu = 0.0
n = "r"
cree_exclusif(os.path.join(R, n), b"0")
lit(os.path.join(C, n))
for i in range(essais):
    contenu = b"version %d" % i
    remplace(R, n, contenu)
    t0 = time.monotonic()
    while time.monotonic() - t0 < 2 and lit(os.path.join(C, n)) != contenu:
        time.sleep(0.005)
    relu = max(relu, time.monotonic() - t0)
retire(os.path.join(R, n))

# 5. A file created and closed through the client, read at once through the
# reference.
tardif = 0
for i in range(essais):
    n = "t%d" % i
    cree_exclusif(os.path.join(C, n), b"x" * 200)
    if lit(os.path.join(R, n)) != b"x" * 200:
        tardif += 1
    time.sleep(0.02)
    retire(os.path.join(R, n), os.path.join(C, n))

time.sleep(0.2)
for f in os.listdir(R):
    retire(os.path.join(R, f))
print("client %-22s voit %2d/%d  delai_ms %5.0f  ecrase %2d/%d  doubles %2d/%d  relu_ms %5.0f  tardif %2d/%d"
      % (nom, voit, essais, delai * 1000, ecrase, essais, doubles, essais, relu * 1000, tardif, essais))
