// The site's texts as the sysop's terminal shows them: from the code page
// that the site's QUELVAN.SET names to UTF-8; when it names none, from
// `assumed`, the code page the text was written in then (the waiting texts
// of dbfile mail), or as stored when that is empty (dbfile list).
#pragma once

#include <string>
#include <string_view>

#include "common/code_page.h"
#include "formats/shared_settings.h"

namespace quelvan::filer {

class Shown {
  public:
    explicit Shown(FileSystem& files, const std::string& assumed = "")
        : code_page_(formats::settings_code_page(files).value_or(assumed), "?") {}
    std::string operator()(std::string_view stored) { return code_page_.to_utf8(stored); }

  private:
    CodePage code_page_;
};

}  // namespace quelvan::filer
