// Shared libraries loaded at their first use instead of at the program's
// start. The ZIP library and the FTP client library (and the libraries they
// bring: cryptography, TLS, compression, name resolution...) weigh 6 to 7 ms
// on every start of the program, about half of what a bare Qt window costs,
// while most starts use neither before a quiz begins. On Linux the program
// is therefore not linked against them; small relays named like their
// functions (ZipDiffere.cpp, ftp/CurlDiffere.cpp) load the library with
// dlopen at the first call of any of them and call the real function. Code
// that uses these libraries is written as usual, with their own headers.
#pragma once

namespace oka {

// The address of function `nom` of the shared library `bibliotheque` (its
// soname), loaded at the first request. A library or function that cannot
// be found ends the program with a message: the package depends on it.
void* symboleDiffere(const char* bibliotheque, const char* nom);

} // namespace oka
