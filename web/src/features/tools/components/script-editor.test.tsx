import { fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { ManualClock } from '../../../test/fakes';
import { JS_SCRIPT_TEMPLATE, PY_SCRIPT_TEMPLATE } from '../hooks/script-rules';
import { ScriptEditor } from './script-editor';

function open(item: Parameters<typeof ScriptEditor>[0]['item'] = null) {
  const onSave = vi.fn(() => Promise.resolve(true));
  const onClose = vi.fn();
  render(<ScriptEditor item={item} busy={false} clock={new ManualClock()} onSave={onSave} onClose={onClose} />);
  return { onSave, onClose, code: screen.getByRole('textbox', { name: 'Code' }) as HTMLTextAreaElement };
}

const choose = (language: 'JavaScript' | 'Python') => userEvent.click(screen.getByRole('radio', { name: language }));

describe('the script editor', () => {
  it('opens on the code with the JavaScript starter text', () => {
    const { code } = open();
    expect(code).toHaveFocus();
    expect(code.value).toBe(JS_SCRIPT_TEMPLATE);
    expect(screen.getByText('JavaScript · Sandboxed · 30s timeout · 128MB memory')).toBeInTheDocument();
  });

  it('swaps starter texts on a language switch, and keeps code that was edited', async () => {
    const { code } = open();
    await choose('Python');
    expect(code.value).toBe(PY_SCRIPT_TEMPLATE);
    expect(PY_SCRIPT_TEMPLATE.split('\n')).toHaveLength(6);
    expect(screen.getByText('Python 3 · Sandboxed · 30s timeout · 128MB memory')).toBeInTheDocument();
    await choose('JavaScript');
    expect(code.value).toBe(JS_SCRIPT_TEMPLATE);
    await userEvent.type(code, 'x');
    const edited = code.value;
    await choose('Python');
    expect(code.value).toBe(edited);
  });

  it.each([
    ['JavaScript', '  '],
    ['Python', '    '],
  ] as const)('Tab over a selection in %s puts the indent there, caret after it', async (language, indent) => {
    const { code } = open({ id: 'f1', name: 'n', code_source: 'abcdef', code_language: language.toLowerCase() });
    code.setSelectionRange(2, 4);
    await userEvent.keyboard('{Tab}');
    expect(code.value).toBe(`ab${indent}ef`);
    expect(code.selectionStart).toBe(2 + indent.length);
    expect(code.selectionEnd).toBe(2 + indent.length);
    expect(code).toHaveFocus();
  });

  it('keeps Save off for a name of spaces, and Ctrl+S does nothing', async () => {
    const { onSave, code } = open();
    await userEvent.type(screen.getByRole('textbox', { name: 'Script name' }), '   ');
    expect(screen.getByRole('button', { name: 'Save' })).toBeDisabled();
    fireEvent.keyDown(code, { key: 's', ctrlKey: true });
    expect(onSave).not.toHaveBeenCalled();
  });

  it('saves on Cmd+S with the name as typed, and closes on Escape', async () => {
    const { onSave, onClose, code } = open();
    await userEvent.type(screen.getByRole('textbox', { name: 'Script name' }), ' Hi ');
    fireEvent.keyDown(code, { key: 's', metaKey: true });
    expect(onSave).toHaveBeenCalledWith({
      name: ' Hi ',
      description: '',
      code: JS_SCRIPT_TEMPLATE,
      lang: 'javascript',
    });
    expect(await screen.findByText('Saved')).toBeInTheDocument();
    fireEvent.keyDown(code, { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('numbers every line in the gutter, and a stored script without code opens empty', async () => {
    const { code } = open({ id: 'f1', name: 'n', code_source: null });
    expect(code.value).toBe('');
    await userEvent.type(code, 'a{Enter}b{Enter}');
    expect(document.querySelector('[data-gutter]')?.textContent).toBe('123');
  });
});
