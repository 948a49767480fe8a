// "Who can see this machine": each companion's access, four a page.
import { usePlatformWords } from '../../../lib/page/host-platform';
import { useMachineCompanions } from '../api/companions';
import { useSetCompanionAccess } from '../hooks/use-machine-pane';
import { usePages } from '../hooks/use-pages';
import { Badge, hintStyle, Pager, PaneRow, Switch } from './pane-parts';

export function CompanionsRow({ accessOn, dimmed }: { readonly accessOn: boolean; readonly dimmed: boolean }) {
  const words = usePlatformWords();
  const companions = useMachineCompanions();
  const change = useSetCompanionAccess();
  const pages = usePages(companions.data ?? []);
  let body;
  if (companions.isError)
    body = <p className="text-xs">Couldn&apos;t load who has access — reopen Settings to retry.</p>;
  else if (companions.isPending) body = <p className="text-xs">loading…</p>;
  else if (pages.rows.length === 0) body = <p className="text-xs">Olvy will appear here once your world is ready.</p>;
  else {
    body = (
      <ul className="flex flex-col gap-1.5">
        {pages.rows.map((companion) => (
          <li key={companion.id} className="flex items-center gap-2 text-sm">
            <span className="flex-1">{companion.name}</span>
            {companion.allowed && !companion.explicit && <Badge>default</Badge>}
            <Switch
              checked={companion.allowed}
              label={`${companion.name} may reach this computer`}
              disabled={!accessOn || change.isPending}
              onChange={() => change.mutate({ id: companion.id, enabled: !companion.allowed })}
            />
          </li>
        ))}
      </ul>
    );
  }
  return (
    <PaneRow title={`Who can see ${words.thisMachine}`} dimmed={dimmed}>
      {body}
      <Pager {...pages} />
      <p className="text-xs" style={hintStyle}>
        Olvy is on by default — the machine and the browser are her lane. Turn it off any time; it&apos;s your{' '}
        {words.machine}.
      </p>
    </PaneRow>
  );
}
