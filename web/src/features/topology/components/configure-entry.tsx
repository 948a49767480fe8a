// "Configure" in the world's list of sections: the board is a view of the
// shell, which personal workspaces reach only by name, as every view can.
import { Button } from '../../../components/ui';
import { palette } from '../../../lib/kit';
import { requestNavigation } from '../../../lib/page/navigate';

export function ConfigureEntry() {
  const open = () => requestNavigation({ nav: 'dashboard' });
  return (
    <>
      <p className="text-sm" style={{ color: palette.secondary }}>
        Your companions and bots, as a board you can arrange and grow.
      </p>
      <Button onClick={open}>Configure</Button>
    </>
  );
}
