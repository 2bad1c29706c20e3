# The entries behind the analyser's reference respellings:
#   KATTEN -> KAT:+E0N, KONGEHUSET -> KONG-E0#HUS+E0D,
#   SKOLELÆRER -> SKOL-E0#LÆR*E0R, KÆRLIGHED -> KÆR:*LI5G#HED+
# section letters classes feature
rnod  kat     332     1405   # katten, katte; katte-
rnor  kong    3333    0800   # konge, kongen; konge-
rnor  hus     333     5402   # huset, huse; hus-
rnor  skol    3333    0800   # skole, skolen; skole-
rnor  lær     333     0800   # lære, lærer
rnor  kær     332     1010   # kær, kærlighed
sufs  lighed  363733  1240   # kærlighed(s-)
