# Puts the map data file into a C++ source as one raw string literal.
# cmake -DIN=data/map_europe.txt -DOUT=map_europe_data.cpp -P embed_map_data.cmake
file(READ "${IN}" content)
file(WRITE "${OUT}" "// Generated from ${IN} by exporter/map/embed_map_data.cmake.\n"
                    "namespace exporter {\nextern const char kMapEuropeData[];\n"
                    "const char kMapEuropeData[] = R\"MAPDATA(${content})MAPDATA\";\n}\n")
