import { Button } from '../../../components/ui';
import { userMessage } from '../../../lib/cloud/api-error';
import { useConnectIntegration, useIntegrationCatalogue } from '../api/integrations';

export function IntegrationsSection() {
  const catalogue = useIntegrationCatalogue();
  const connect = useConnectIntegration();
  if (catalogue.isPending) return <p>…</p>;
  if (catalogue.error) return <p>{userMessage(catalogue.error)}</p>;
  return (
    <ul className="flex flex-col gap-2">
      {catalogue.data.map(({ toolkit, name }) => (
        <li key={toolkit} className="flex items-center justify-between gap-3" data-testid={`toolkit-${toolkit}`}>
          <span>{name}</span>
          <Button variant="secondary" aria-label={`Connect ${name}`} onClick={() => connect.connect(toolkit)}>
            Connect
          </Button>
        </li>
      ))}
      {connect.data?.kind === 'needs-api-key' && <li>{connect.data.displayName} needs an API key.</li>}
    </ul>
  );
}
