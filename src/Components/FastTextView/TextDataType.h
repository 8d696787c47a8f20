#pragma once

// The kind of content a text pane holds. Only jwt changes behaviour: its time claims become
// links to the Time Inspector; plain, json and yaml behave alike.
enum class TextDataType { plain, json, jwt, yaml };
