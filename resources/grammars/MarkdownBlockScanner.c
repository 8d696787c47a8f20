// The Markdown block grammar's external scanner, with its state kept inside the runtime's
// buffer. Upstream serializes the whole stack of open blocks, so a document nesting more than
// about 250 blocks (a line of 256 ">" is enough) writes past the runtime's 1024-byte state
// buffer and brings the process down. Here the serialized stack stops at what fits: deeper
// nesting is read back as shallower, which only changes how such a document is coloured.
#define tree_sitter_markdown_external_scanner_serialize markdown_block_serialize_unbounded
#include "scanner.c"
#undef tree_sitter_markdown_external_scanner_serialize

unsigned tree_sitter_markdown_external_scanner_serialize(void *payload, char *buffer)
{
    Scanner *scanner = (Scanner *)payload;
    const size_t header = 5; // state, matched, indentation, column, fence length
    const size_t limit = (TREE_SITTER_SERIALIZATION_BUFFER_SIZE - header) / sizeof(Block);
    const size_t depth = scanner->open_blocks.size;
    if (depth > limit)
        scanner->open_blocks.size = limit;
    const unsigned size = markdown_block_serialize_unbounded(payload, buffer);
    scanner->open_blocks.size = depth;
    return size;
}
