import { X } from 'lucide-react';
import { useState } from 'react';
import { SettingInput } from '../../../components/settings-kit';
import { fonts, palette } from '../../../lib/kit';
import { MAX_RULE_LENGTH, MAX_RULES } from '../api/custom-config';
import type { TabBodyProps } from './model-tab';

const numbered = (index: number) => String(index + 1).padStart(2, '0');

export function RulesTab({ config, save, saving, accent }: TabBodyProps) {
  const [draft, setDraft] = useState('');
  const { rules } = config;
  const full = rules.length >= MAX_RULES;
  const trimmed = draft.trim();
  const canAdd = trimmed !== '' && !full;

  const add = () => {
    if (!canAdd || saving || trimmed.length > MAX_RULE_LENGTH) return;
    save({ rules: [...rules, trimmed] });
    setDraft('');
  };

  return (
    <>
      {rules.length === 0 ? (
        <p style={{ fontSize: 12, color: palette.muted }}>No rules yet — add the first one below.</p>
      ) : (
        <ol className="flex flex-col gap-1.5">
          {rules.map((rule, index) => (
            <li key={`${index}-${rule}`} className="flex items-start gap-2.5" style={{ fontSize: 12.5 }}>
              <span style={{ fontFamily: fonts.mono, fontSize: 10.5, fontWeight: 700, color: accent, paddingTop: 2 }}>
                {numbered(index)}
              </span>
              <span className="min-w-0 flex-1 break-words" style={{ color: palette.body }}>
                {rule}
              </span>
              <button
                type="button"
                aria-label={`Remove rule ${numbered(index)}`}
                disabled={saving}
                onClick={() => save({ rules: rules.filter((_, at) => at !== index) })}
                style={{ color: palette.muted, cursor: saving ? 'not-allowed' : 'pointer' }}
              >
                <X size={13} aria-hidden />
              </button>
            </li>
          ))}
        </ol>
      )}
      <div className="flex items-center gap-2">
        <SettingInput
          label="New rule"
          value={draft}
          onChange={setDraft}
          maxLength={MAX_RULE_LENGTH}
          placeholder={full ? `Limit of ${MAX_RULES} rules reached` : 'Never email clients directly…'}
          disabled={full || saving}
          onKeyDown={(event) => {
            if (event.key !== 'Enter') return;
            event.preventDefault();
            add();
          }}
        />
        <button
          type="button"
          disabled={!canAdd}
          onClick={add}
          className="shrink-0 rounded-lg px-3 py-2"
          style={{
            fontFamily: fonts.mono,
            fontSize: 11,
            fontWeight: 700,
            background: accent,
            color: '#000',
            opacity: canAdd ? 1 : 0.4,
            cursor: canAdd ? 'pointer' : 'not-allowed',
          }}
        >
          Add
        </button>
      </div>
      <p style={{ fontFamily: fonts.mono, fontSize: 10, color: palette.muted }}>
        {`${rules.length}/${MAX_RULES} · ${MAX_RULE_LENGTH} characters each`}
      </p>
    </>
  );
}
