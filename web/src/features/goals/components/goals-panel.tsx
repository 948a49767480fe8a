// The goals panel of the Console: the add field, the list and its states. It
// loads when shown and again whenever the cloud says the goals changed.
import { Plus, Target } from 'lucide-react';
import { useEffect, useState } from 'react';
import { palette, withAlpha } from '../../../lib/kit';
import { GOALS_CHANGED_EVENT, useGoalsStore } from '../api/goals-store';
import { goalsKeyframes } from './goals-styles';
import { GoalRow } from './goal-row';

/** The section's action: opens and closes the add-goal field. */
export function AddGoalButton() {
  const adding = useGoalsStore((state) => state.adding);
  const setAdding = useGoalsStore((state) => state.setAdding);
  return (
    <button
      type="button"
      aria-label={adding ? 'Close the add-goal field' : 'Add a goal'}
      aria-expanded={adding}
      onClick={() => setAdding(!adding)}
      className="flex h-5 w-5 items-center justify-center rounded-full"
      style={{
        color: palette.warm,
        background: withAlpha(palette.warm, 0.12),
        border: `1px solid ${withAlpha(palette.warm, 0.4)}`,
      }}
    >
      <Plus
        size={12}
        aria-hidden
        style={{ transform: adding ? 'rotate(45deg)' : undefined, transition: 'transform 160ms ease' }}
      />
    </button>
  );
}

function AddField() {
  const add = useGoalsStore((state) => state.add);
  const setAdding = useGoalsStore((state) => state.setAdding);
  const [text, setText] = useState('');
  return (
    <label className="flex items-center gap-2 pb-1" style={{ borderBottom: `1px solid ${palette.warm}` }}>
      <Plus size={12} aria-hidden style={{ color: palette.warm }} />
      <input
        // Opened on purpose by the add button: the field takes the keys at once.
        autoFocus
        aria-label="Add a goal"
        placeholder="What are you working toward?"
        value={text}
        onChange={(event) => setText(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === 'Escape') {
            event.stopPropagation();
            setAdding(false);
          } else if (event.key === 'Enter' && text.trim() !== '') {
            void add(text);
            setText('');
            setAdding(false);
          }
        }}
        onBlur={() => {
          if (text.trim() === '') setAdding(false);
        }}
        className="min-w-0 flex-1 bg-transparent outline-none"
        style={{ fontSize: 13, color: palette.heading }}
      />
    </label>
  );
}

/** Loads on mount and on every goals-changed event. */
function useGoalsReload() {
  useEffect(() => {
    const load = () => void useGoalsStore.getState().load();
    load();
    window.addEventListener(GOALS_CHANGED_EVENT, load);
    return () => window.removeEventListener(GOALS_CHANGED_EVENT, load);
  }, []);
}

export function GoalsPanel() {
  useGoalsReload();
  const goals = useGoalsStore((state) => state.goals);
  const status = useGoalsStore((state) => state.status);
  const adding = useGoalsStore((state) => state.adding);
  const load = useGoalsStore((state) => state.load);
  const empty = goals.length === 0;
  return (
    <div className="flex flex-col gap-2">
      <style>{goalsKeyframes}</style>
      {adding && <AddField />}
      {empty && status === 'loading' ? (
        <div aria-label="Loading goals" className="flex flex-col gap-2">
          {[0, 1].map((i) => (
            <span key={i} className="goal-pulse h-3 rounded" style={{ background: palette.surface }} />
          ))}
        </div>
      ) : empty && status === 'error' ? (
        <p className="flex items-center gap-2" style={{ fontSize: 12, color: palette.secondary }}>
          Couldn't reach your goals just now.
          <button type="button" className="underline" style={{ color: palette.warm }} onClick={() => void load()}>
            Try again
          </button>
        </p>
      ) : empty ? (
        !adding && (
          <p className="flex items-center gap-2" style={{ fontSize: 12, color: palette.muted }}>
            <Target size={13} aria-hidden />
            No goals yet — press + to add the first.
          </p>
        )
      ) : (
        <ul aria-label="Goals" className="flex flex-col gap-2">
          {goals.map((goal) => (
            <GoalRow key={goal.id} goal={goal} />
          ))}
        </ul>
      )}
    </div>
  );
}
