import { OrgDataView } from '../../features/integrations/components/org-data-view';

export default function OrgData() {
  return <OrgDataView />;
}
