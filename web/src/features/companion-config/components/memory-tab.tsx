// The Memory tab: what this member has learned, how sure it is, and forgetting
// what the user may forget.
import { palette } from '../../../lib/kit';
import { systemClock, type Clock } from '../../../lib/clock';
import { useForgetMemory, useMemories, type Memory } from '../api/memories';
import { memoryAge } from '../hooks/config-rules';

const confidenceOf = (memory: Memory) =>
  typeof memory.confidence === 'number' && Number.isFinite(memory.confidence) ? memory.confidence : 0.5;

export interface MemoryTabProps {
  readonly memberId: string;
  readonly memberName: string;
  readonly clock?: Clock;
}

export function MemoryTab({ memberId, memberName, clock = systemClock }: MemoryTabProps) {
  const memories = useMemories(memberId);
  const forget = useForgetMemory(memberId);
  const list = memories.data ?? [];
  const now = clock.now();
  return (
    <div className="flex min-h-0 flex-1 flex-col gap-2">
      <div className="flex items-baseline justify-between">
        <h3 className="text-[13px] font-semibold" style={{ color: palette.heading }}>
          Learned Memories
        </h3>
        <span className="text-[11px]" style={{ color: palette.muted }} data-memory-count>
          {memories.isPending ? '...' : `${list.length} memories`}
        </span>
      </div>
      <ul className="flex min-h-0 flex-1 flex-col gap-1.5 overflow-y-auto">
        {memories.isSuccess && list.length === 0 && (
          <li className="py-6 text-center text-[12.5px]" style={{ color: palette.muted }}>
            No memories yet. Chat with {memberName} and they&apos;ll start learning.
          </li>
        )}
        {list.map((memory) => {
          const confidence = confidenceOf(memory);
          const barColor = confidence > 0.9 ? palette.green : palette.amber;
          return (
            <li
              key={memory.id}
              className="flex flex-col gap-1.5 rounded-lg px-3 py-2"
              style={{ border: `1px solid ${palette.border}` }}
            >
              <p className="text-[13px]" style={{ color: palette.body }}>
                {memory.content}
              </p>
              <div className="flex items-center gap-3 text-[11px]" style={{ color: palette.muted }}>
                <span>{memoryAge(memory.learned_at, now)}</span>
                <span
                  className="h-1 w-20 overflow-hidden rounded-full"
                  style={{ background: 'rgba(255,255,255,0.08)' }}
                >
                  <span
                    className="block h-full"
                    style={{ width: `${Math.round(confidence * 100)}%`, background: barColor }}
                  />
                </span>
                <span>{Math.round(confidence * 100)}%</span>
                {memory.user_can_forget === true && (
                  <button
                    type="button"
                    onClick={() => void forget(memory.id)}
                    className="ml-auto rounded px-2 py-0.5 hover:bg-white/10"
                    style={{ color: palette.secondary }}
                  >
                    Forget
                  </button>
                )}
              </div>
            </li>
          );
        })}
      </ul>
    </div>
  );
}
