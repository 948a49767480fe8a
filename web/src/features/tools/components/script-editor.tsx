// The script editor: a panel over the whole tools view with the script's name,
// its language and its code.
import { Check, X } from 'lucide-react';
import { useEffect, useRef, useState, type KeyboardEvent } from 'react';
import type { Clock, TimerHandle } from '../../../lib/clock';
import { fonts, palette, surfaces } from '../../../lib/kit';
import { Button, TextInput } from '../../../components/ui';
import type { ScriptFields } from '../api/custom-functions';
import {
  codeForLanguage,
  initialCode,
  insertIndent,
  LANGUAGE_NAMES,
  languageOf,
  lineCount,
  type ScriptLanguage,
} from '../hooks/script-rules';
import type { CustomFunction } from '../hooks/tool-cards';

export const SAVED_MS = 1_500;

export interface ScriptEditorProps {
  readonly item: CustomFunction | null;
  readonly busy: boolean;
  readonly clock: Clock;
  /** Answers whether the save went through. */
  readonly onSave: (fields: ScriptFields) => Promise<boolean>;
  readonly onClose: () => void;
}

const LANGUAGES: readonly { value: ScriptLanguage; label: string }[] = [
  { value: 'javascript', label: 'JavaScript' },
  { value: 'python', label: 'Python' },
];

const isSaveKey = (event: { key: string; metaKey: boolean; ctrlKey: boolean }) =>
  (event.metaKey || event.ctrlKey) && event.key.toLowerCase() === 's';

const leaveOnEnter = (event: KeyboardEvent<HTMLInputElement>) => {
  if (event.key === 'Enter') {
    event.preventDefault();
    event.currentTarget.blur();
  }
};

export function ScriptEditor({ item, busy, clock, onSave, onClose }: ScriptEditorProps) {
  const [name, setName] = useState(item?.name ?? '');
  const [description, setDescription] = useState(item?.description ?? '');
  const [language, setLanguage] = useState<ScriptLanguage>(languageOf(item?.code_language));
  const [code, setCode] = useState(() => initialCode(item));
  const [saved, setSaved] = useState(false);
  const panel = useRef<HTMLDivElement>(null);
  const codeArea = useRef<HTMLTextAreaElement>(null);
  const gutter = useRef<HTMLDivElement>(null);
  const caret = useRef<number | null>(null);
  const savedTimer = useRef<TimerHandle | null>(null);
  const mounted = useRef(true);

  const canSave = name.trim() !== '' && !busy;

  useEffect(() => {
    mounted.current = true;
    codeArea.current?.focus();
    return () => {
      mounted.current = false;
      if (savedTimer.current !== null) clock.clearTimeout(savedTimer.current);
    };
  }, [clock]);

  // After a Tab, the caret goes right after the inserted indent.
  useEffect(() => {
    if (caret.current === null || !codeArea.current) return;
    codeArea.current.setSelectionRange(caret.current, caret.current);
    caret.current = null;
  }, [code]);

  const save = async () => {
    if (name.trim() === '' || busy) return;
    const ok = await onSave({ name, description, code, lang: language });
    if (!ok || !mounted.current) return;
    setSaved(true);
    if (savedTimer.current !== null) clock.clearTimeout(savedTimer.current);
    savedTimer.current = clock.setTimeout(() => setSaved(false), SAVED_MS);
  };
  const latestSave = useRef(save);
  const latestClose = useRef(onClose);
  useEffect(() => {
    latestSave.current = save;
    latestClose.current = onClose;
  });

  // Save and close answer wherever the focus is in the editor, or nowhere at all
  // (after Enter leaves the name field).
  useEffect(() => {
    const onKey = (event: globalThis.KeyboardEvent) => {
      const target = event.target as Node | null;
      if (target !== document.body && !(target && panel.current?.contains(target))) return;
      if (isSaveKey(event)) {
        event.preventDefault();
        void latestSave.current();
      } else if (event.key === 'Escape') {
        event.preventDefault();
        latestClose.current();
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  const onCodeKey = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key !== 'Tab' || event.shiftKey || event.metaKey || event.ctrlKey || event.altKey) return;
    event.preventDefault();
    const area = event.currentTarget;
    const next = insertIndent(code, { start: area.selectionStart, end: area.selectionEnd }, language);
    caret.current = next.caret;
    setCode(next.code);
  };

  const lines = lineCount(code);
  return (
    <div
      ref={panel}
      role="dialog"
      aria-label="Script editor"
      className="absolute inset-0 z-20 flex flex-col"
      style={{ background: surfaces.modal.background, backdropFilter: surfaces.modal.backdropFilter }}
    >
      <header className="flex items-center gap-3 px-6 py-4" style={{ borderBottom: `1px solid ${palette.border}` }}>
        <div className="flex min-w-0 flex-1 flex-col gap-1">
          <TextInput
            label="Script name"
            placeholder="New Script"
            value={name}
            onChange={(event) => setName(event.target.value)}
            onKeyDown={leaveOnEnter}
            className="bg-transparent text-lg font-semibold outline-none"
          />
          <TextInput
            label="Script description"
            placeholder="Add a description..."
            value={description}
            onChange={(event) => setDescription(event.target.value)}
            onKeyDown={leaveOnEnter}
            className="bg-transparent text-xs outline-none"
            style={{ color: palette.muted }}
          />
        </div>
        {saved && (
          <span className="flex items-center gap-1 text-xs" style={{ color: palette.green }}>
            <Check size={13} aria-hidden />
            Saved
          </span>
        )}
        <Button disabled={!canSave} busy={busy} busyLabel="Saving..." onClick={() => void save()}>
          Save
        </Button>
        <button
          type="button"
          aria-label="Close"
          onClick={onClose}
          className="flex h-8 w-8 items-center justify-center rounded hover:bg-white/10"
          style={{ color: palette.secondary }}
        >
          <X size={16} aria-hidden />
        </button>
      </header>
      <div className="flex items-center gap-1 px-6 py-2" role="radiogroup" aria-label="Language">
        {LANGUAGES.map((choice) => (
          <button
            key={choice.value}
            type="button"
            role="radio"
            aria-checked={language === choice.value}
            onClick={() => {
              setLanguage(choice.value);
              setCode((current) => codeForLanguage(current, choice.value));
            }}
            className="rounded px-3 py-1 text-xs font-semibold"
            style={{
              color: language === choice.value ? palette.heading : palette.muted,
              background: language === choice.value ? palette.surface : 'transparent',
              border: `1px solid ${language === choice.value ? palette.border2 : 'transparent'}`,
            }}
          >
            {choice.label}
          </button>
        ))}
      </div>
      <div
        className="flex min-h-0 flex-1 px-6 pb-2"
        style={{ fontFamily: fonts.mono, fontSize: 13, lineHeight: '20px' }}
      >
        <div
          ref={gutter}
          aria-hidden
          data-gutter
          className="shrink-0 overflow-hidden py-3 pr-3 text-right select-none"
          style={{ color: palette.muted, minWidth: 40 }}
        >
          {Array.from({ length: lines }, (_, index) => (
            <div key={index}>{index + 1}</div>
          ))}
        </div>
        <textarea
          ref={codeArea}
          aria-label="Code"
          value={code}
          spellCheck={false}
          autoCapitalize="off"
          autoCorrect="off"
          onChange={(event) => setCode(event.target.value)}
          onKeyDown={onCodeKey}
          onScroll={(event) => {
            if (gutter.current) gutter.current.scrollTop = event.currentTarget.scrollTop;
          }}
          className="min-h-0 flex-1 resize-none bg-transparent py-3 outline-none"
          style={{ color: palette.body, fontFamily: 'inherit', whiteSpace: 'pre', overflowWrap: 'normal' }}
        />
      </div>
      <footer
        className="flex items-center justify-between px-6 py-2 text-[11px]"
        style={{ borderTop: `1px solid ${palette.border}`, color: palette.muted }}
      >
        <span>{`${LANGUAGE_NAMES[language]} · Sandboxed · 30s timeout · 128MB memory`}</span>
        <span>⌘S save · Esc close · Tab indent</span>
      </footer>
    </div>
  );
}
