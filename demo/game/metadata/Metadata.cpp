// A metadata image of the demo's metadata package. Its code is never run: the supplement reads
// the marker that its build adds (kind Metadata, named after the assembly it stands for).
extern "C" const char* demo_metadata_name() { return DEMO_METADATA_NAME; }
