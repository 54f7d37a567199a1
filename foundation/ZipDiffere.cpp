// Relays of the ZIP library's functions, which load it at the first call
// (see ChargementDiffere.h). Built only where the program is not linked
// against the library (OKA_ZIP_DIFFERE, set by the build on Linux). A
// function of the library used for the first time needs its line here: the
// link fails until it has one. The prototypes are checked against zip.h.
#ifdef OKA_ZIP_DIFFERE

#include "ChargementDiffere.h"

#include <zip.h>

#define OKA_RELAIS(retour, nom, parametres, arguments)                                                        \
    extern "C" retour nom parametres                                                                         \
    {                                                                                                        \
        static const auto f = reinterpret_cast<decltype(&nom)>(oka::symboleDiffere(OKA_ZIP_DIFFERE, #nom)); \
        return f arguments;                                                                                  \
    }

OKA_RELAIS(void, zip_discard, (zip_t* a), (a))
OKA_RELAIS(zip_int64_t, zip_get_num_entries, (zip_t* a, zip_flags_t b), (a, b))
OKA_RELAIS(const char*, zip_get_name, (zip_t* a, zip_uint64_t b, zip_flags_t c), (a, b, c))
OKA_RELAIS(zip_source_t*, zip_source_buffer, (zip_t* a, const void* b, zip_uint64_t c, int d), (a, b, c, d))
OKA_RELAIS(zip_t*, zip_open, (const char* a, int b, int* c), (a, b, c))
OKA_RELAIS(zip_int64_t, zip_file_add, (zip_t* a, const char* b, zip_source_t* c, zip_flags_t d), (a, b, c, d))
OKA_RELAIS(int, zip_set_file_compression, (zip_t* a, zip_uint64_t b, zip_int32_t c, zip_uint32_t d), (a, b, c, d))
OKA_RELAIS(int, zip_close, (zip_t* a), (a))
OKA_RELAIS(int, zip_stat_index, (zip_t* a, zip_uint64_t b, zip_flags_t c, zip_stat_t* d), (a, b, c, d))
OKA_RELAIS(zip_int64_t, zip_fread, (zip_file_t* a, void* b, zip_uint64_t c), (a, b, c))
OKA_RELAIS(zip_file_t*, zip_fopen_index, (zip_t* a, zip_uint64_t b, zip_flags_t c), (a, b, c))
OKA_RELAIS(zip_file_t*, zip_fopen, (zip_t* a, const char* b, zip_flags_t c), (a, b, c))
OKA_RELAIS(int, zip_fclose, (zip_file_t* a), (a))
OKA_RELAIS(const char*, zip_strerror, (zip_t* a), (a))
OKA_RELAIS(void, zip_stat_init, (zip_stat_t* a), (a))
OKA_RELAIS(void, zip_source_free, (zip_source_t* a), (a))
OKA_RELAIS(int, zip_set_archive_comment, (zip_t* a, const char* b, zip_uint16_t c), (a, b, c))
OKA_RELAIS(zip_error_t*, zip_get_error, (zip_t* a), (a))
OKA_RELAIS(const char*, zip_get_archive_comment, (zip_t* a, int* b, zip_flags_t c), (a, b, c))
OKA_RELAIS(zip_file_t*, zip_fopen_index_encrypted, (zip_t* a, zip_uint64_t b, zip_flags_t c, const char* d), (a, b, c, d))
OKA_RELAIS(int, zip_file_set_mtime, (zip_t* a, zip_uint64_t b, time_t c, zip_flags_t d), (a, b, c, d))
OKA_RELAIS(int, zip_file_set_encryption, (zip_t* a, zip_uint64_t b, zip_uint16_t c, const char* d), (a, b, c, d))
OKA_RELAIS(const char*, zip_error_strerror, (zip_error_t* a), (a))
OKA_RELAIS(void, zip_error_init, (zip_error_t* a), (a))
OKA_RELAIS(void, zip_error_init_with_code, (zip_error_t* a, int b), (a, b))
OKA_RELAIS(void, zip_error_fini, (zip_error_t* a), (a))
OKA_RELAIS(int, zip_error_code_zip, (const zip_error_t* a), (a))
OKA_RELAIS(void, zip_error_clear, (zip_t* a), (a))
OKA_RELAIS(const char*, zip_file_strerror, (zip_file_t* a), (a))
OKA_RELAIS(zip_int64_t, zip_name_locate, (zip_t* a, const char* b, zip_flags_t c), (a, b, c))
OKA_RELAIS(zip_source_t*, zip_source_buffer_create, (const void* a, zip_uint64_t b, int c, zip_error_t* d), (a, b, c, d))
OKA_RELAIS(zip_t*, zip_open_from_source, (zip_source_t* a, int b, zip_error_t* c), (a, b, c))
OKA_RELAIS(int, zip_delete, (zip_t* a, zip_uint64_t b), (a, b))

#endif
