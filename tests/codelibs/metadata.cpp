// A metadata image: a code library of kind Metadata. Its content is never run; the marker that
// its build adds is what the supplement reads.
extern "C" int codelib_metadata_version() { return 1; }
