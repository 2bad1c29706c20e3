# Prefixes before a root (pv0r: '=' after), written by hand.
pv0r  be     36     FFFF   # betale
pv0r  for    733    FFFF   # forstå
pv0r  u      7      FFFF   # ukendt
pv0r  ud     73     FFFF
pv0r  und    733    FFFF   # undgå
pv0r  gen    733    FFFF   # genbrug
pv0r  mis    733    FFFF   # misforstå
pv0r  sam    733    FFFF   # samarbejde
pv0r  over   7333   FFFF
pv0r  under  73333  FFFF
pv0r  efter  73333  FFFF
pv0r  mod    733    FFFF
pv0r  ind    733    FFFF
pv0r  op     73     FFFF
pv0r  til    733    FFFF
pv0r  af     73     FFFF
pv0r  van    733    FFFF
