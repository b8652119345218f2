file(READ ${IN} TEXT)
file(WRITE ${OUT} "namespace mkdb { extern const char* const kSchemaSql; const char* const kSchemaSql = R\"VORENTA_SQL(${TEXT})VORENTA_SQL\"; }\n")
