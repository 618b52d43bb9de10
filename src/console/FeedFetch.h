// A feed at an address fetched once into a temporary file, for the commands that read a feed
// without the sync cycle (check-feed).
#pragma once

#include <string>

#include "platform/Downloader.h"
#include "platform/Platform.h"
#include "sync/FeedDownload.h"

class CConsoleOutput;

class CFeedFetch {
public:
    // Downloads the address `feed` (webcal as https) into a new temporary file that lives as
    // long as this object. No validators: the body is always fetched. False after one error
    // line "Can't download feed: REASON (ADDRESS)" with the password masked.
    bool Fetch(const std::string& feed, const std::string& caFile, CConsoleOutput& output);
    // The file holding the complete body after a successful Fetch.
    const std::string& GetPath() const { return m_download.GetPath(); }
    // The result of the last Fetch.
    const SDownloadResult& GetResult() const { return m_result; }
    // Help texts of the options that name a feed and a CA file.
    static constexpr const char* kFeedHelp =
        "the feed file, or its http, https, webcal or webcals address "
        "(e.g. https://user:***@example.org/cal.ics)";
    static constexpr const char* kCaFileHelp =
        "a PEM file of CAs to trust beside the system's, for a server with its own CA";

    // The download failure in words, with the masked address: "Can't download feed: timed
    // out (https://user:***@host/cal.ics)".
    static std::string Describe(const std::string& feed, const SDownloadResult& result);

private:
    CFeedDownload m_download{CPlatform::Default(), CDownloader::Default()};
    SDownloadResult m_result;
};
