// A game-logic library that needs a function no loaded library defines, so that binding it at
// load time fails.
extern "C" void codelib_function_nobody_defines();

extern "C" void codelib_unbound_entry() { codelib_function_nobody_defines(); }
