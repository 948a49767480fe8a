// Blocks fed by the account's own activity: active conversations, companions at work and recent failures.
import { useQuery } from '@tanstack/react-query';
import { MessageSquare } from 'lucide-react';
import { errorsQuery } from '../../lib/activity/task-feed';
import { tokens } from '../../lib/kit';
import { listedCompanions, useTeamActivity, type CompanionState } from '../../lib/schema-widget/companion-activity';
import { useActiveConversations } from '../../lib/schema-widget/conversations';
import { errorGroups } from '../../lib/schema-widget/error-groups';
import { ageText } from '../../lib/schema-widget/relative-time';
import { blockPalette } from '../../lib/schema-widget/schema';
import { useChatStore } from '../../stores/chat-store';
import { accentOfAgent } from '../../stores/orb-themes';
import { EmptyLines, FailureLine, Placeholders, positiveNumber, useSchemaPieces, type BlockProps } from './block-kit';

export function ConversationListBlock({ block, palette }: BlockProps) {
  const { clock } = useSchemaPieces();
  const conversations = useActiveConversations();
  if (conversations.isPending) return <Placeholders rows={4} />;
  if (conversations.isError) return <FailureLine>Couldn&apos;t load conversations</FailureLine>;
  if (conversations.data.length === 0) return <EmptyLines title="No active conversations" />;
  const accent = blockPalette(block, palette).accent;
  const now = clock.now();
  return (
    <ul data-block="conversation_list" className="flex flex-col gap-1">
      {conversations.data.slice(0, positiveNumber(block.maxItems, 8)).map((item) => (
        <li key={item.id} className="flex items-center gap-2 text-[11px]">
          <MessageSquare size={12} color={accent} aria-hidden />
          <span className="min-w-0 flex-1 truncate" style={{ color: tokens.heading }}>
            {item.title}
          </span>
          <span style={{ color: tokens.muted }}>{`${item.messageCount} msg`}</span>
          <span style={{ color: tokens.muted }}>{ageText(item.lastAt, now) ?? ''}</span>
        </li>
      ))}
    </ul>
  );
}

const STATE_TAGS: Readonly<Record<CompanionState, { label: string; colour: string }>> = {
  working: { label: 'Working', colour: '#FF6D00' },
  executing: { label: 'Executing', colour: '#FF6D00' },
  delegating: { label: 'Delegating', colour: '#4FC3F7' },
  reviewing: { label: 'Reviewing', colour: '#a78bfa' },
  queued: { label: 'Queued', colour: 'rgba(255,255,255,0.4)' },
  error: { label: 'Error', colour: '#EF4444' },
};

export const DONE_COLOUR = '#22c55e';

export function ActivityBlock({ block, palette }: BlockProps) {
  const acks = useChatStore((state) => state.statusAcks);
  const active = useChatStore((state) => state.activeAgents);
  const load = useTeamActivity(active.size);
  if (load.phase === 'failed') return <FailureLine>Couldn&apos;t load companion activity</FailureLine>;
  if (load.phase === 'loading') return <Placeholders rows={3} />;
  const listed = listedCompanions(load.activity.helpers, acks, active);
  const accent = blockPalette(block, palette).accent;
  return (
    <div data-block="activity" className="flex flex-col gap-1.5 text-[11px]">
      <div className="flex items-center gap-2">
        <span
          data-activity-dot
          className={listed.length > 0 ? 'h-2 w-2 animate-pulse rounded-full' : 'h-2 w-2 rounded-full'}
          style={{ background: listed.length > 0 ? accent : tokens.muted }}
        />
        <span style={{ color: tokens.heading }}>Active</span>
        <span style={{ color: tokens.secondary }}>{listed.length}</span>
        <span className="ml-auto" style={{ color: DONE_COLOUR }}>
          Done {load.activity.completed}
        </span>
      </div>
      {listed.length === 0 ? (
        <p style={{ color: tokens.muted }}>All companions idle</p>
      ) : (
        <ul className="flex flex-col gap-1">
          {listed.slice(0, positiveNumber(block.maxItems, 14)).map(({ helper, state }, i) => {
            const name = typeof helper.name === 'string' ? helper.name : '';
            const tag = STATE_TAGS[state] ?? STATE_TAGS.working;
            const colour = helper.color || accentOfAgent(name.toLowerCase());
            return (
              <li key={`${helper.id}-${i}`} data-companion={name} className="flex items-center gap-2">
                <span
                  className="flex h-5 w-5 items-center justify-center rounded text-[10px] font-semibold"
                  style={{ background: colour, color: '#0a0a0c' }}
                >
                  {name === '' ? '?' : name.charAt(0).toUpperCase()}
                </span>
                <span className="min-w-0 flex-1 truncate" style={{ color: tokens.heading }}>
                  {name}
                </span>
                <span data-state className="text-[9px] uppercase" style={{ color: tag.colour }}>
                  {tag.label}
                </span>
              </li>
            );
          })}
        </ul>
      )}
    </div>
  );
}

export function ErrorsBlock({ block }: BlockProps) {
  const { clock } = useSchemaPieces();
  const errors = useQuery({ ...errorsQuery(), retry: false });
  if (errors.isPending) return <Placeholders rows={3} />;
  if (errors.isError) return <FailureLine>Couldn&apos;t load errors</FailureLine>;
  const now = clock.now();
  const groups = errorGroups(errors.data.errors, now);
  if (groups.length === 0) return <EmptyLines title="System healthy" line="No recent errors" />;
  return (
    <ul data-block="errors" className="flex flex-col gap-1 text-[11px]">
      {groups.slice(0, positiveNumber(block.maxItems, 8)).map((group) => (
        <li
          key={group.agent}
          data-fresh={group.fresh}
          className="flex gap-2"
          style={{ opacity: group.fresh ? 1 : 0.5 }}
        >
          <span style={{ color: tokens.muted }}>{ageText(group.first.timestamp, now, ' ago') ?? ''}</span>
          <span style={{ color: tokens.heading }}>{group.agent}</span>
          {group.count > 1 && <span style={{ color: tokens.red }}>{`x${group.count}`}</span>}
          <span className="min-w-0 flex-1 truncate" style={{ color: tokens.body }}>
            {group.first.detail || 'Unknown error'}
          </span>
        </li>
      ))}
    </ul>
  );
}
