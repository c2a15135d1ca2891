/*
 * Preloaded (LD_PRELOAD) into the test servers that cannot be told which address to listen on
 * (Debian 12's Orthanc and wlmscpfs listen on every interface): a socket bound to every address
 * (0.0.0.0 or ::) is bound to the loopback instead, so that nothing outside this machine reaches
 * them. Other binds pass unchanged. Built by quorvex_loopback_preload (loopback.sh).
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/socket.h>

typedef int (*bind_function)(int, const struct sockaddr*, socklen_t);

int bind(int fd, const struct sockaddr* address, socklen_t length)
{
    static bind_function real_bind;
    if (real_bind == NULL)
        real_bind = (bind_function)dlsym(RTLD_NEXT, "bind");
    if (real_bind == NULL) {
        errno = ENOSYS;
        return -1;
    }
    if (address != NULL && address->sa_family == AF_INET && length >= sizeof(struct sockaddr_in)) {
        struct sockaddr_in in;
        memcpy(&in, address, sizeof in);
        if (in.sin_addr.s_addr == htonl(INADDR_ANY)) {
            in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            return real_bind(fd, (const struct sockaddr*)&in, sizeof in);
        }
    } else if (address != NULL && address->sa_family == AF_INET6 &&
               length >= sizeof(struct sockaddr_in6)) {
        struct sockaddr_in6 in6;
        memcpy(&in6, address, sizeof in6);
        if (IN6_IS_ADDR_UNSPECIFIED(&in6.sin6_addr)) {
            in6.sin6_addr = in6addr_loopback;
            return real_bind(fd, (const struct sockaddr*)&in6, sizeof in6);
        }
    }
    return real_bind(fd, address, length);
}
