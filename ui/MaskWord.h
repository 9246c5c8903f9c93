#pragma once
// The sensitive-word filter of an input field: while the language is a
// Chinese one, a text containing a listed word is cleared and the callback
// told. The words come from a text resource, split at splitChar.
// Template values: "textName", "splitChar". Main thread only.

#include <string>
#include <vector>

#include "app/CallBack.h"
#include "engine/Object.h"

namespace engine {
class InputField;
}

class MaskWord : public engine::Behaviour {
public:
    char splitChar = ',';
    std::string textName;
    std::vector<std::string> SentiWords;
    engine::Ref<engine::InputField> inputField;
    CallBack<bool> callBack;

    void Init(const CallBack<bool>& cb) { callBack = cb; }
    void Start() override;
    void OnDestroy() override;
    void OnValueChanged(const std::string& t);
    void LoadEditorValues(const nlohmann::json& values) override;
};

// Editor-side converter of the word list (commas to one word a line).
class MaskWordMakeTool : public engine::Behaviour {
public:
    std::string maskDataBaseName = "MaskWordData";
    std::string savePath = "/Resources/Data/NameWorld/MaskWordData3.txt";
    std::string maskDataBase;
    void Awake() override;
};
