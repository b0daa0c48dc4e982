#pragma once

class IGraphics;

/**
 * What the plug-in base needs from its editor, and all it calls on one. The framework holds its
 * editor through this interface, so it builds and links without the editor library; `IGraphics`
 * implements it. The plug-in base owns the editor once adopted and deletes it through the virtual
 * destructor.
 */
class IPlugEditor {
 public:
  IPlugEditor() = default;
  IPlugEditor(const IPlugEditor&) = delete;
  IPlugEditor& operator=(const IPlugEditor&) = delete;
  virtual ~IPlugEditor() = default;

  /**
   * The same object as the full editor, for the layers that know its type (the plug-in class, the
   * host adapter, the controls); null for an editor that is not an `IGraphics`.
   */
  virtual IGraphics* Graphics() = 0;

  /**
   * Makes the drawing bitmap at the editor's size. [constructing thread, plug-in mutex held]
   */
  virtual void CreateDrawBitmaps() = 0;

  /**
   * A parameter changed outside the editor: its controls take the value (normalised first unless
   * isNormalized). [main thread or host thread, plug-in mutex held; or the constructing thread]
   */
  virtual void UpdateParamControls(int paramIdx, double value, bool isNormalized) = 0;
};
