// Relays of the FTP client library's functions, which load it at the first
// call (see foundation/ChargementDiffere.h): the library and the two dozen
// libraries it brings (TLS, Kerberos, LDAP, SSH...) cost every start of the
// program about 6 ms otherwise. Built only where the program is not linked
// against the library (OKA_CURL_DIFFERE, set by the build on Linux). A
// function of the library used for the first time needs its line here.
#ifdef OKA_CURL_DIFFERE

#include "ChargementDiffere.h"

#include <curl/curl.h>

#include <cstdarg>

#define OKA_FONCTION(nom) \
    static const auto f = reinterpret_cast<decltype(&nom)>(oka::symboleDiffere(OKA_CURL_DIFFERE, #nom))

#define OKA_RELAIS(retour, nom, parametres, arguments) \
    extern "C" retour nom parametres                   \
    {                                                  \
        OKA_FONCTION(nom);                             \
        return f arguments;                            \
    }

OKA_RELAIS(CURLcode, curl_global_init, (long a), (a))
OKA_RELAIS(CURL*, curl_easy_init, (void), ())
OKA_RELAIS(void, curl_easy_cleanup, (CURL * a), (a))
OKA_RELAIS(void, curl_easy_reset, (CURL * a), (a))
OKA_RELAIS(CURLcode, curl_easy_perform, (CURL * a), (a))
OKA_RELAIS(const char*, curl_easy_strerror, (CURLcode a), (a))
OKA_RELAIS(void, curl_slist_free_all, (struct curl_slist * a), (a))
OKA_RELAIS(struct curl_slist*, curl_slist_append, (struct curl_slist * a, const char* b), (a, b))
OKA_RELAIS(CURLM*, curl_multi_init, (void), ())
OKA_RELAIS(CURLMcode, curl_multi_cleanup, (CURLM * a), (a))
OKA_RELAIS(CURLMcode, curl_multi_add_handle, (CURLM * a, CURL* b), (a, b))
OKA_RELAIS(CURLMcode, curl_multi_remove_handle, (CURLM * a, CURL* b), (a, b))
OKA_RELAIS(CURLMcode, curl_multi_perform, (CURLM * a, int* b), (a, b))
OKA_RELAIS(CURLMsg*, curl_multi_info_read, (CURLM * a, int* b), (a, b))
OKA_RELAIS(CURLMcode, curl_multi_poll, (CURLM * a, struct curl_waitfd b[], unsigned int c, int d, int* e), (a, b, c, d, e))

// The variadic two: the one argument is passed on with the type the option
// number says (the library's own numbering of options and information).
// Their prototypes are the library's own, whose last named parameter is an
// enumeration; the library reads its arguments the same way.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wvarargs"
#endif
extern "C" CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...)
{
    OKA_FONCTION(curl_easy_setopt);
    va_list va;
    va_start(va, option);
    CURLcode r;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        r = f(curl, option, va_arg(va, long));
    } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
        r = f(curl, option, va_arg(va, void*));
    } else if (option < CURLOPTTYPE_OFF_T) {
        using Fonction = void (*)();
        r = f(curl, option, va_arg(va, Fonction));
    } else if (option < CURLOPTTYPE_BLOB) {
        r = f(curl, option, va_arg(va, curl_off_t));
    } else {
        r = f(curl, option, va_arg(va, void*));
    }
    va_end(va);
    return r;
}

extern "C" CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...)
{
    OKA_FONCTION(curl_easy_getinfo);
    va_list va;
    va_start(va, info);
    void* p = va_arg(va, void*);   // every piece of information is returned through a pointer
    va_end(va);
    return f(curl, info, p);
}

#endif
