// A command-line tool's English, in a folder the allow-list names.
const char* usage = "Usage: kv3-hid list";
