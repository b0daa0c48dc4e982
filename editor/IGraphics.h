#pragma once

class IPlugBase;

/**
 * The editor: its control list, drawing bitmap, dirty-area logic, input dispatch and tick thread.
 *
 * The framework reaches the editor only through the virtual members below, so that framework/
 * builds and links without the editor library.
 */
class IGraphics {
 public:
  virtual ~IGraphics();

  /** Creates the drawing bitmap at the editor's size. [main thread, plug-in mutex held] */
  virtual void CreateDrawBitmaps();

  /** A parameter changed outside the editor: pushes the value into the bound controls. */
  virtual void UpdateParamControls(int paramIdx, double value, bool isNormalized);
};
