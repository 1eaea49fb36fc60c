"""Un faux superviseur systemd : une prise de datagrammes au chemin que nomme le second
argument (NOTIFY_SOCKET), chaque message noté « instant message » (l'heure en millisecondes
depuis 1970, les sauts de ligne du message changés en « | ») dans le journal que nomme le
premier.
"""
import os
import socket
import sys
import time

journal, chemin = sys.argv[1], sys.argv[2]
prise = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
if os.path.exists(chemin):
    os.unlink(chemin)
prise.bind(chemin)
with open(journal, "a", encoding="utf-8") as f:
    f.write("prêt\n")
while True:
    message = prise.recv(4096).decode("utf-8", "backslashreplace").replace("\n", " | ")
    with open(journal, "a", encoding="utf-8") as f:
        f.write(f"{int(time.time() * 1000)} {message}\n")
