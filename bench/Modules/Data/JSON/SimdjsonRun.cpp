// simdjson's DOM parse of FILE as a whole process (load, parse, exit), the yardstick
// compare.py holds the JSON editor's tree parse to.   simdjson_run FILE
#include <simdjson.h>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    simdjson::padded_string json;
    if (simdjson::padded_string::load(argv[1]).get(json) != simdjson::SUCCESS) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (const auto error = parser.parse(json).get(root); error != simdjson::SUCCESS) {
        std::fprintf(stderr, "%s: %s\n", argv[0], simdjson::error_message(error));
        return 1;
    }
    return 0;
}
