// What a key pressed on the window does to the board.

export type BoardCommand = 'delete' | 'duplicate' | 'undo' | 'escape';

interface KeyPress {
  readonly key: string;
  readonly ctrlKey: boolean;
  readonly metaKey: boolean;
  readonly shiftKey: boolean;
}

/** Keys typed where text is edited belong to that text, not to the board. */
export function isTyping(focused: Element | null, editingText: boolean): boolean {
  if (editingText) return true;
  if (!focused) return false;
  const tag = focused.tagName;
  return tag === 'INPUT' || tag === 'TEXTAREA' || tag === 'SELECT' || (focused as HTMLElement).isContentEditable;
}

export function boardCommand(press: KeyPress, hasSelection: boolean): BoardCommand | null {
  const command = press.ctrlKey || press.metaKey;
  const key = press.key.toLowerCase();
  if ((press.key === 'Delete' || press.key === 'Backspace') && hasSelection) return 'delete';
  if (command && key === 'd' && hasSelection) return 'duplicate';
  if (command && key === 'z' && !press.shiftKey) return 'undo';
  if (press.key === 'Escape') return 'escape';
  return null;
}
