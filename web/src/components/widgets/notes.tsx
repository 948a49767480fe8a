// A card of the user's own text, edited in place and saved with the card.
import { useState } from 'react';
import { Pencil } from 'lucide-react';
import { Card } from '../ui/card';
import { tokens } from '../../lib/kit';
import type { WidgetViewProps } from './registry';
import { configText, fill } from './widget-kit';

export function NotesWidget({ config, onConfigChange }: WidgetViewProps) {
  const saved = configText(config, 'text');
  const [draft, setDraft] = useState<string | null>(null);
  const [shown, setShown] = useState(saved);
  const [lastSaved, setLastSaved] = useState(saved);
  // A new config from outside replaces what is shown.
  if (saved !== lastSaved) {
    setLastSaved(saved);
    setShown(saved);
  }
  const save = () => {
    if (draft === null) return;
    setShown(draft);
    setDraft(null);
    onConfigChange?.({ ...config, text: draft });
  };
  return (
    <Card title={configText(config, 'title', 'Notes')} accent={tokens.secondary} style={fill}>
      <div className="flex flex-col gap-2 px-4 pb-3 text-[12px]">
        {draft === null ? (
          <div className="flex items-start gap-2">
            <p className="flex-1 whitespace-pre-wrap" style={{ color: shown ? tokens.body : tokens.muted }}>
              {shown || 'Click edit to add notes...'}
            </p>
            <button
              type="button"
              aria-label="Edit notes"
              title="Edit"
              onClick={() => setDraft(shown)}
              className="shrink-0 rounded p-1 hover:bg-white/5"
            >
              <Pencil size={12} color={tokens.secondary} />
            </button>
          </div>
        ) : (
          <>
            <textarea
              autoFocus
              aria-label="Notes"
              value={draft}
              onChange={(event) => setDraft(event.target.value)}
              onKeyDown={(event) => {
                if (event.key !== 'Escape') return;
                event.preventDefault();
                setShown(saved);
                setDraft(null);
              }}
              className="min-h-[72px] w-full resize-none rounded p-2 text-[12px] outline-none"
              style={{ color: tokens.heading, background: tokens.surface, border: `1px solid ${tokens.border}` }}
            />
            <button
              type="button"
              onClick={save}
              className="self-end rounded px-2.5 py-1 text-[11px]"
              style={{ color: tokens.heading, background: `${tokens.warm}30`, border: `1px solid ${tokens.warm}60` }}
            >
              Save
            </button>
          </>
        )}
      </div>
    </Card>
  );
}
