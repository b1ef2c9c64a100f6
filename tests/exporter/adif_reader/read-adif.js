// Reads an ADIF file with the independent parser adif-parser-ts and prints
// what it found as JSON: {"header": {...}, "records": [{...}, ...]}, field
// names in lower case. Usage: node read-adif.js FILE
'use strict';
const fs = require('fs');
const { AdifParser } = require('adif-parser-ts');

const text = fs.readFileSync(process.argv[2], 'latin1');
process.stdout.write(JSON.stringify(AdifParser.parseAdi(text)));
