#pragma once
// AResourcesManager: base of the resource loaders: typed loads, numbered series, folders, JSON files and
// a deferred, merged release of unreferenced resources.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/vhbehaviour.h"
#include "platform/data/json_fwd.h"
#include "platform/data/resources.h"

namespace Varnholt {

class AResourcesManager : public VHBehaviour {
  public:
    template <class T>
    std::shared_ptr<T> Load(const std::string& path) {
        return platform::Resources::Load<T>(path);
    }
    template <class T>
    std::vector<std::shared_ptr<T>> LoadIterator(const std::string& path, int startIndex = 0) {
        std::vector<std::shared_ptr<T>> out;
        for (int i = startIndex;; ++i) {
            // The first missing index ends the series; it is not an error worth a line.
            auto r = platform::Resources::TryLoad<T>(path + std::to_string(i));
            if (!r) break;
            out.push_back(std::move(r));
        }
        LogCount(path, out.size(), ShortTypeName<T>());
        return out;
    }
    template <class T>
    std::map<std::string, std::shared_ptr<T>> LoadDictionary(const std::string& path) {
        std::map<std::string, std::shared_ptr<T>> out;
        for (auto& res : platform::Resources::LoadAll<T>(path)) {
            std::string p = platform::Resources::PathOf(res.get());
            out[p.substr(p.find_last_of('/') + 1)] = res;  // a later one of the same name replaces
        }
        LogCount(path, out.size(), ShortTypeName<T>());
        return out;
    }
    // A file that calls this includes platform/data/json.h, which converts.
    template <class T>
    std::optional<T> LoadJson(const std::string& file) {
        std::shared_ptr<platform::TextAsset> text = LoadJsonText(file);
        if (!text) return std::nullopt;
        platform::JsonFailure failure;
        std::optional<T> value = platform::JsonText<T>::To(text->text(), &failure);
        if (!value) ReportBadJson(file, failure);
        return value;
    }

    // Only marks the release; it happens once on the loader's next frame however often it was asked.
    void UnloadUnusedAssets() { _needUnload = true; }
    void DebugLog(const std::string& message) const;
    void DebugCheckNbResources(const std::string&, int) {}

    void Update() override;

    // How many releases ran (the store's release is expensive; tests and benchmarks read this).
    int releaseCount() const { return _releases; }

  protected:
    // LoadJson's untyped halves: the text (a missing file is reported through DebugLog only, as its
    // category allows) and the line for text that did not convert.
    std::shared_ptr<platform::TextAsset> LoadJsonText(const std::string& file) const;
    static void ReportBadJson(const std::string& file, const platform::JsonFailure& failure);
    template <class T>
    static std::string ShortTypeName() {
        return platform::Resources::TypeName(typeid(T));
    }
    void LogCount(const std::string& path, size_t count, const std::string& type) const {
        DebugLog("[" + path + "] : " + std::to_string(count) + " " + type + " load !");
    }

    bool _needUnload = false;
    int _releases = 0;
};

}  // namespace Varnholt
