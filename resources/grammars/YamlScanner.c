// The YAML grammar's external scanner, with two faults of the upstream code mended from the
// outside, without editing it:
// - it counts rows and columns in 16 bits, so a document longer than 32767 lines (or a line
//   longer than 32767 columns) parses as one error; here its 16-bit integers are 32-bit;
// - its serializer checks the room before writing a level, not after, so a deep indentation
//   stack writes past the runtime's 1024-byte state buffer; here the saved stack stops at
//   what fits (125 levels), and deeper indentation is read back as shallower.
#include <assert.h>
#include <stdbool.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "tree_sitter/array.h"
#include "tree_sitter/parser.h"

#define int16_t int32_t
#define tree_sitter_yaml_external_scanner_serialize yaml_serialize_unbounded
#include "scanner.c"
#undef tree_sitter_yaml_external_scanner_serialize
#undef int16_t

unsigned tree_sitter_yaml_external_scanner_serialize(void *payload, char *buffer)
{
    Scanner *scanner = (Scanner *)payload;
    // Five fields (row, column, and the implicit block's row, column and tab), then a type
    // and a length per level above the root level.
    const size_t header = 5 * sizeof(scanner->row);
    const size_t level = sizeof(*scanner->ind_typ_stk.contents)
                         + sizeof(*scanner->ind_len_stk.contents);
    const uint32_t limit = (uint32_t)(1 + (TREE_SITTER_SERIALIZATION_BUFFER_SIZE - header) / level);
    const uint32_t types = scanner->ind_typ_stk.size;
    const uint32_t lengths = scanner->ind_len_stk.size;
    if (types > limit)
        scanner->ind_typ_stk.size = limit;
    if (lengths > limit)
        scanner->ind_len_stk.size = limit;
    const unsigned size = yaml_serialize_unbounded(payload, buffer);
    scanner->ind_typ_stk.size = types;
    scanner->ind_len_stk.size = lengths;
    return size;
}
