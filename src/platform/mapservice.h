// The map service's reverse geocoding over HTTP, and the reachability test that comes before it.
//
// The service key travels only in the request: it is in no log line and no error text (a
// failure is logged under the category "roadwork.mapservice" with the key cut out). The request
// goes over https only; plain http is allowed to a loopback address alone. A reply is refused
// when it is larger than the size limit or does not come whole within the time limit, when it
// is not a plain 200 answer (redirects are not followed), or when the transfer fails. The waits
// run a local event loop without user input, so a service that never answers cannot hold the
// program.
#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <optional>

namespace platform {

struct MapServiceLimits {
  std::chrono::milliseconds time{10000};  // for the whole reply
  qint64 bytes = 1 << 20;                 // the largest reply body taken
};

// Whether a TCP connection to `host` opens within `limit`. The host is a name or an address,
// with ":port" when it is not 443 (an IPv6 address then in brackets).
bool hostReachable(const QString& host, std::chrono::milliseconds limit);

// The reverse-geocoding request: serviceUrl (scheme and host, as "https://maps.example.com")
// followed by "/maps/api/geocode/xml?latlng=" + latlng + "&key=" + key. The reply's body, or
// nullopt when the request is refused or fails (logged, without the key).
std::optional<QByteArray> reverseGeocodeRequest(const QString& serviceUrl, const QString& latlng,
                                                const QString& key, const MapServiceLimits& limits = {});

}  // namespace platform
