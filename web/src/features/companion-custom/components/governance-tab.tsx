import { useState } from 'react';
import { SettingInput } from '../../../components/settings-kit';
import { fonts, palette } from '../../../lib/kit';
import type { TabBodyProps } from './model-tab';
import { ChoiceCard } from './tab-parts';

/** A budget field's digits as the stored budget: nothing or 0 means no budget. */
export function budgetOf(digits: string): number | null {
  const value = Number.parseInt(digits, 10);
  return Number.isSafeInteger(value) && value > 0 ? value : null;
}

export function GovernanceTab({ config, save, saving, accent }: TabBodyProps) {
  const { always_ask: alwaysAsk, daily_task_budget_credits: budget } = config.governance;
  const [edit, setEdit] = useState<string | null>(null);

  const saveBudget = () => {
    if (edit === null || saving) return;
    save({ governance: { always_ask: alwaysAsk, daily_task_budget_credits: budgetOf(edit) } });
    setEdit(null);
  };

  return (
    <>
      <ChoiceCard
        title="Always ask before acting"
        blurb="Every action beyond plain reading waits for your approval, even ones the workspace normally auto-approves."
        chosen={alwaysAsk}
        disabled={saving}
        accent={accent}
        onPick={() => save({ governance: { always_ask: !alwaysAsk, daily_task_budget_credits: budget } })}
      />
      <div className="flex flex-col gap-1.5">
        <span style={{ fontFamily: fonts.mono, fontSize: 11, fontWeight: 700, color: palette.heading }}>
          Daily budget
        </span>
        <p style={{ fontSize: 11.5, lineHeight: 1.5, color: palette.muted }}>
          A daily spending cap for this companion — counts its task and chat spend. At the cap it stops taking on new
          background work until tomorrow. Leave blank for no budget.
        </p>
        <div className="flex items-center gap-2">
          <div style={{ width: 140 }}>
            <SettingInput
              label="Daily budget"
              mono
              value={edit ?? (budget === null ? '' : String(budget))}
              onChange={(text) => setEdit(text.replace(/\D/g, ''))}
              placeholder="No budget"
              onKeyDown={(event) => {
                if (event.key !== 'Enter') return;
                event.preventDefault();
                saveBudget();
              }}
            />
          </div>
          <span style={{ fontFamily: fonts.mono, fontSize: 10.5, color: palette.muted }}>credits / day</span>
          {edit !== null && (
            <button
              type="button"
              disabled={saving}
              onClick={saveBudget}
              className="rounded-lg px-3 py-1.5"
              style={{ fontFamily: fonts.mono, fontSize: 11, fontWeight: 700, background: accent, color: '#000' }}
            >
              Save
            </button>
          )}
        </div>
      </div>
    </>
  );
}
