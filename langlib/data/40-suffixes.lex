# Suffixes, written by hand (sufs: '*' before).
sufs  lig     363     1010   # venlig
sufs  hed     733     1240   # frihed(s-)
sufs  ighed   63733   1240   # evighed
sufs  dom     732     1240   # ejendom
sufs  skab    7333    5442   # venskab(et)
sufs  ning    3333    1241   # ladning(en)
sufs  ing     333     1241   # ordning
sufs  isk     633     1010   # nordisk
sufs  som     733     1010   # virksom
sufs  bar     733     1010   # brugbar
sufs  agtig   73363   1010   # rødagtig
sufs  else    3336    0800   # følelse
sufs  sel     733     0800   # trussel
sufs  ist     633     1201   # artist(en)
sufs  isme    6336    0800
sufs  ion     733     1241   # station(en)
sufs  tion    3733    1241
sufs  itet    6333    1242   # universitet(et)
sufs  ment    7333    5402
# sufp ('+' before): the agent noun of a verb.
sufp  er      63      5401   # lærer, bruger(e), brugervenlig
