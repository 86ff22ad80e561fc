#include "client/messages/BoardListOrder.h"

#include <algorithm>

std::vector<int> BoardPostOrder(std::vector<sPostForSortingSectionData>& posts)
{
    // A stable sort gives the same order as picking, row after row, the first post of strictly
    // latest time among the important ones and then among the rest, without its square cost.
    std::vector<int> order(posts.size());
    for (size_t i = 0; i < posts.size(); ++i)
        order[i] = int(i);
    auto rank = [&posts](int i) {
        const sPostForSortingSectionData& p = posts[size_t(i)];
        if (!(p.PostTime > 0))
            return 2;
        return (p.Flags & 0x01) ? 0 : 1;
    };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int ra = rank(a), rb = rank(b);
        if (ra != rb)
            return ra < rb;
        if (ra == 2)
            return false;
        return posts[size_t(a)].PostTime > posts[size_t(b)].PostTime;
    });
    for (sPostForSortingSectionData& p : posts)
        p.Placed = true;
    return order;
}
