/*
 * Answers the two lookups of the name service through the system: an SRV question parsed with the
 * libresolv message functions, and a host lookup through getaddrinfo. Callers go through
 * NameResolver(), which picks an installed resolver or the built-in one. The built-in one in turn
 * sends its SRV question through a second replaceable hook, so its parser can run on supplied
 * bytes.
 */
#include "platform/DnsSrv.h"

#include "platform/SystemLibraries.h"
#include <arpa/inet.h>
#include <arpa/nameser.h>
#include <netdb.h>
#include <netinet/in.h>
#include <resolv.h>
#include <sys/socket.h>

#include <cstring>
#include <vector>

namespace {

int systemSrvQuery(const char* name, unsigned char* answer, int size)
{
    // The state is local to the call, so lookups share no resolver settings; res_nclose gives back
    // what res_ninit set up in it.
    struct __res_state state;
    std::memset(&state, 0, sizeof state);
    if (res_ninit(&state) != 0)
        return -1;
    const int length = res_nquery(&state, name, ns_c_in, ns_t_srv, answer, size);
    res_nclose(&state);
    return length;
}

hvSrvQuery srvQuery = nullptr;

class SystemResolver : public hvNameResolver {
public:
    bool QuerySrv(const QByteArray& name, hvSrvAnswer& answer) override
    {
        std::vector<unsigned char> reply(SrvAnswerRoom);
        const int length = (srvQuery ? srvQuery : systemSrvQuery)(name.constData(), reply.data(), int(reply.size()));
        // The resolver gives the answer's whole length even when it cut the answer to the buffer:
        // only what is really in the buffer is parsed.
        if (length <= 0 || length > int(reply.size()))
            return false;
        bool found = false;
        ns_msg message;
        if (HV_LAZY(ResolvLibrary, ns_initparse)(reply.data(), length, &message) == 0 && ns_msg_count(message, ns_s_an) > 0) {
            ns_rr record;
            // Only the first record counts, and only when it is an SRV record.
            if (HV_LAZY(ResolvLibrary, ns_parserr)(&message, ns_s_an, 0, &record) == 0 && ns_rr_type(record) == ns_t_srv
                && ns_rr_rdlen(record) > 6) {
                // SRV data is priority, weight and port, two bytes each in network order, then the
                // target name: port bytes 0x1F 0x90 give 8080. The length check above ensures that
                // the name has at least one byte.
                const unsigned char* data = ns_rr_rdata(record);
                answer.port = quint16((data[4] << 8) | data[5]);
                char target[NS_MAXDNAME];
                // The target may be compressed, pointing back to earlier names, so decoding needs
                // the bounds of the whole message. The port is already stored by now: the answer
                // counts only when true is returned.
                if (ns_name_uncompress(ns_msg_base(message), ns_msg_end(message), data + 6, target, sizeof target) >= 0) {
                    answer.target = QByteArray(target);
                    found = true;
                }
            }
        }
        return found;
    }

    bool ResolveHost(const QByteArray& name, quint32& address) override
    {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        // One socket type keeps getaddrinfo from listing each address once per type.
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* result = nullptr;
        if (name.isEmpty() || getaddrinfo(name.constData(), nullptr, &hints, &result) != 0 || !result)
            return false;
        bool found = false;
        for (addrinfo* a = result; a; a = a->ai_next) {
            if (a->ai_family == AF_INET) {
                address = ntohl(reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr.s_addr);
                found = true;
                break;
            }
        }
        freeaddrinfo(result);
        return found;
    }
};

SystemResolver systemResolver;
hvNameResolver* current = nullptr;

}

hvNameResolver& NameResolver() { return current ? *current : systemResolver; }
void hvSetNameResolver(hvNameResolver* resolver) { current = resolver; }
void hvSetSrvQuery(hvSrvQuery query) { srvQuery = query; }
