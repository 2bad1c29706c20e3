# Linking elements between compound parts, written by hand. The empty link
# (bs00, bc00) needs no line.
bsin  s   3   -   # kærlighedsbrev: after stems with bits 6-8
bsmr  e   6   -   # kongehus, skolelærer: after e-stems and bit 2
bcmr  e   6   -
bcpr  s   3   -
bspr  s   3   -   # names: Hansholm
