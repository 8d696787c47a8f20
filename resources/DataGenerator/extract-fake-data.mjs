// Extracts the English lists of @faker-js/faker into the data generator's resource: plain
// lists of words and our own patterns over them ("{name}" picks from a pattern group or a list,
// "#" is a digit, "?" an upper-case letter). Run at build time: node extract-fake-data.mjs OUT
import { writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { en } from "@faker-js/faker";

const require = createRequire(import.meta.url);
const version = require("@faker-js/faker/package.json").version;

function fail(message) {
  console.error(`extract-fake-data: ${message}`);
  process.exit(1);
}

function list(value, where) {
  if (!Array.isArray(value) || value.length === 0 || value.some((v) => typeof v !== "string"))
    fail(`${where} is not a list of texts`);
  return value;
}

// Faker's references, as our pattern names.
const references = {
  "person.firstName": "{firstNames}",
  "person.lastName": "{lastName}",
  "person.last_name.generic": "{lastNames}",
  "location.city_prefix": "{cityPrefixes}",
  "location.city_suffix": "{citySuffixes}",
  "location.city_name": "{cityNames}",
  "location.street_suffix": "{streetSuffixes}",
  "location.street_name": "{streetNames}",
  "location.buildingNumber": "{buildingNumber}",
  "location.street": "{street}",
  "location.secondaryAddress": "{secondaryAddress}",
};

function pattern(text, where) {
  const converted = text.replace(/\{\{\s*([\w.]+)\s*\}\}/g, (_, name) => {
    if (!(name in references)) fail(`${where} refers to ${name}, which has no counterpart`);
    return references[name];
  });
  if (converted.includes("{{") || converted.includes("}}")) fail(`${where} holds an unknown construct: ${text}`);
  return converted;
}

function patterns(value, where) {
  return list(value, where).map((text) => ({ pattern: pattern(text, where), weight: 1 }));
}

function weighted(value, where) {
  if (!Array.isArray(value) || value.length === 0) fail(`${where} is not a weighted list`);
  return value.map((entry) => {
    if (typeof entry?.value !== "string" || typeof entry?.weight !== "number")
      fail(`${where} has an entry without value and weight`);
    return { pattern: pattern(entry.value, where), weight: entry.weight };
  });
}

const person = en.person;
const location = en.location;
const firstNames = person.first_name.generic ?? [
  ...list(person.first_name.female, "person.first_name.female"),
  ...list(person.first_name.male, "person.first_name.male"),
];

const data = {
  source: `@faker-js/faker ${version}, locale en`,
  license: "MIT",
  lists: {
    firstNames: list(firstNames, "person.first_name"),
    lastNames: list(person.last_name.generic, "person.last_name.generic"),
    cityPrefixes: list(location.city_prefix, "location.city_prefix"),
    citySuffixes: list(location.city_suffix, "location.city_suffix"),
    cityNames: list(location.city_name, "location.city_name"),
    streetSuffixes: list(location.street_suffix, "location.street_suffix"),
    streetNames: list(location.street_name, "location.street_name"),
    states: list(location.state, "location.state"),
    countries: list(location.country, "location.country"),
    loremWords: list(en.lorem.word, "lorem.word"),
    domainSuffixes: list(en.internet.domain_suffix, "internet.domain_suffix"),
    adjectives: list(en.word.adjective, "word.adjective"),
    nouns: list(en.word.noun, "word.noun"),
  },
  patterns: {
    lastName: weighted(person.last_name_pattern.generic, "person.last_name_pattern.generic"),
    city: patterns(location.city_pattern, "location.city_pattern"),
    street: patterns(location.street_pattern, "location.street_pattern"),
    streetAddress: patterns([location.street_address?.normal], "location.street_address.normal"),
    buildingNumber: patterns(location.building_number, "location.building_number"),
    secondaryAddress: patterns(location.secondary_address, "location.secondary_address"),
    postcode: patterns(location.postcode, "location.postcode"),
  },
};

const out = process.argv[2];
if (!out) fail("no output file given");
writeFileSync(out, JSON.stringify(data));
