// The YAML grammar's external scanner, with its state kept inside the runtime's buffer.
// Upstream's loop checks the room before writing four bytes, so an indentation stack of 254
// levels writes two bytes past the runtime's 1024-byte state buffer. Here the serialized stack
// stops at what fits; deeper indentation is read back as shallower.
#define tree_sitter_yaml_external_scanner_serialize yaml_serialize_unbounded
#include "scanner.c"
#undef tree_sitter_yaml_external_scanner_serialize

unsigned tree_sitter_yaml_external_scanner_serialize(void *payload, char *buffer)
{
    Scanner *scanner = (Scanner *)payload;
    // Five 16-bit fields, then a type and a length per level above the root level.
    const uint32_t header = 5 * sizeof(int16_t);
    const uint32_t limit = 1 + (TREE_SITTER_SERIALIZATION_BUFFER_SIZE - header) / (2 * sizeof(int16_t));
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
