# Endings, written by hand. Feature words (see README.md): the roots whose
# feature word shares a bit with an ending's take that ending.
#
# endp ('+' before): the definite article and the empty ending.
endp  .      .      5018   # bare, directly linking, adjective and verb (imperative) stems end here
endp  en     63     0801   # katten, skolen
endp  et     65     2002   # huset, stykket
endp  n      3      0801
endp  ens    633    0801
endp  ets    653    2002
endp  ene    636    0400   # husene
endp  enes   6363   0400
endp  erne   6336   2A00   # skolerne, katterne
endp  ernes  63363  2A00
endp  ne     36     0400   # lærerne (lær+er+ne), husene is hus+ene
endp  nes    363    0400
# ends ('*' before): plural, verb and comparison endings.
ends  e      6      2C18   # huse, skole, spise, store
ends  er     63     2A08   # skoler, spiser
ends  es     63     2808   # skoles; spises
ends  s      3      5000   # genitive of bare stems: kats
ends  et     65     0008   # spist/spiset
ends  te     36     0008   # spiste
ends  ede    636    0008   # boede
ends  r      3      0008   # bor
ends  t      3      0018   # rødt, bot
ends  ere    636    0010   # større
ends  est    633    0010
ends  este   6336   0010
ends  ende   6336   0008   # spisende
ends  ers    633    2A00   # skolers, katters
ends  endes  63363  0008   # spisendes
ends  edes   6363   0008
ends  tes    363    0008
ends  eres   6363   0010
ends  estes  63363  0010
