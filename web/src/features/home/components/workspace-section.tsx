import { Button } from '../../../components/ui';
import { userMessage } from '../../../lib/cloud/api-error';
import { useConversations } from '../api/conversations';
import { useTeam } from '../api/team';
import { useRefreshHome } from '../hooks/use-refresh-home';

function count(query: { data?: unknown[]; isPending: boolean; error: unknown }, one: string, many: string) {
  if (query.isPending) return '…';
  if (query.error) return userMessage(query.error);
  const n = query.data?.length ?? 0;
  return `${n} ${n === 1 ? one : many}`;
}

export function WorkspaceSection() {
  const conversations = useConversations();
  const team = useTeam();
  const refresh = useRefreshHome();
  return (
    <>
      <ul className="flex flex-col gap-1">
        <li data-testid="conversation-count">{count(conversations, 'conversation', 'conversations')}</li>
        <li data-testid="team-count">{count(team, 'team member', 'team members')}</li>
      </ul>
      <Button variant="secondary" className="self-start" onClick={() => void refresh()}>
        Refresh
      </Button>
    </>
  );
}
