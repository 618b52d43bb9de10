// A feed named by an address instead of a path: http://, https://, webcal:// or webcals://
// (both fetched as https), possibly with user:password before the host.
#pragma once

#include <string>

class CFeedAddress {
public:
    // True when `feed` begins with one of the four schemes (letter case ignored). Anything
    // else is a file path.
    static bool IsAddress(const std::string& feed);
    // The address to fetch: webcal:// and webcals:// become https://, the others stay.
    // REQUIRES: IsAddress(feed).
    static std::string FetchUrl(const std::string& feed);
    // True when the address carries a user name (and perhaps a password) before the host.
    static bool HasCredentials(const std::string& feed);
    // True when an address with credentials would send them unencrypted (http://), which
    // is refused rather than done.
    static bool SendsCredentialsInClear(const std::string& feed);
    // `feed` fit to show: the password of an address replaced by "***"
    // ("https://user:***@host/cal.ics"); a user part without password is shown as "***"
    // since it may itself be a token. Anything that is not an address comes back unchanged.
    static std::string Masked(const std::string& feed);
    // `feed` without its user name and password ("https://host/cal.ics"); anything that is
    // not an address, or has no user part, comes back unchanged.
    static std::string WithoutUserInfo(const std::string& feed);
    // Splits the password off an address: `feed` without it ("https://user@host/cal.ics")
    // and the password; false (and both untouched) when there is none.
    static bool SplitPassword(const std::string& feed, std::string& withoutPassword,
                              std::string& password);
    // `feed` (an address with a user name and no password) with `password` put back.
    static std::string WithPassword(const std::string& feed, const std::string& password);
};
